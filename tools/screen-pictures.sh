#!/bin/sh
# Saves PNG pictures of the main window in each state and theme into build/pictures/screens/
# (or under the folder given). Needs a built tree.
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/picturesupport/build-and-draw.sh" linkora-screen-pictures "${1:-$here/../build/pictures}"
