#!/usr/bin/env bash
# Every picture of the skin for review, in one go: the contact sheets of the drawn art and the
# widget gallery per theme, the fonts per language with the look and feel's widgets, and the
# boxes, autowrap and progress bar at 1x and 2x, the alerts, the main window's states, and the
# running program's window with each simulated device family. All land in build/pictures/.
#
#   tools/pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/skin-pictures.sh
tools/font-pictures.sh
tools/box-pictures.sh
tools/alert-pictures.sh
tools/screen-pictures.sh
# The running program needs the whole tree: the program, its plug-ins and its catalogues.
cmake --build build
tools/program-pictures.py
echo "pictures in $(pwd)/build/pictures"
