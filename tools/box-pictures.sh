#!/bin/sh
# Saves PNG pictures of the toolkit's boxes, wrapped texts and progress bar into
# build/pictures/ (or the folder given), at 1x and 2x. Needs a built tree.
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/picturesupport/build-and-draw.sh" linkora-box-pictures "${1:-$here/../build/pictures}"
