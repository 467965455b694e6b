#!/bin/sh
# Builds and runs the font and widget pictures: one PNG per interface language with every
# font id, and one of the look and feel's widgets, in build/pictures/ (or the folder given).
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/picturesupport/build-and-draw.sh" linkora-font-pictures "${1:-$here/../build/pictures}"
