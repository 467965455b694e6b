#!/usr/bin/env bash
# Every picture of the skin for review, in one go, into build/pictures/: the contact sheets of
# the drawn art and the widget gallery per theme, the fonts per language, the boxes, autowrap
# and progress bar at 1x and 2x, the main window's states, and the running program itself: its
# snapshot tool's pictures of every alert, update prompt and status message (English, German,
# Japanese), its window with each simulated device family in those languages, and the walk
# through the window's own actions (tray and header menus, version box, restore, factory reset
# questions) on a desktop with a tray.
#
#   tools/pictures.sh
#
# Builds with half the cores unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise, and configures
# the default tree first on a fresh clone.
set -euo pipefail
cd "$(dirname "$0")/.."
cores=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(( cores > 2 ? cores / 2 : 1 ))}
[ -f build/CMakeCache.txt ] || cmake --preset default
tools/skin-pictures.sh
tools/font-pictures.sh
tools/box-pictures.sh
tools/screen-pictures.sh
# The running program needs the whole tree: the program, its plug-ins and its catalogues.
cmake --build build
for language in en de ja; do
  tools/snapshot-pictures.py --language "$language" --out build/pictures/snapshots
  tools/program-pictures.py --language "$language" --out "build/pictures/program/$language"
done
LINKORA_WALK_PICTURES="$(pwd)/build/pictures/window-actions" \
  python3 -m unittest discover -s tests/program -p test_window_actions.py
echo "pictures in $(pwd)/build/pictures"
