#!/usr/bin/env bash
# Every picture of the skin for review, in one go, into build/pictures/: the contact sheets of
# the drawn art and the widget gallery per theme, the fonts per language, the boxes, autowrap
# and progress bar at 1x and 2x, the main window's states, and the running program itself: its
# snapshot tool's pictures of every alert, update prompt and status message (English, German,
# Japanese), its window with each simulated device family in those languages, the wristbands'
# tabs in six languages, and the walks that save their steps (the window's own actions and
# menus on a desktop with a tray, contrast readings, every tab checked for cut texts in every
# shipped language; calibration, set-up screens, charger and watch tabs, and the boxes that say
# no browser could be started, in English, German and Japanese).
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
# The wristbands' tabs in every language whose script or length strains the layout.
for language in en de ja zh_CN zh_TW ko; do
  tools/wristband-tab-pictures.py --language "$language" --out "build/pictures/wristband-tabs/$language"
done
# The walks that save their steps: the window's own actions and menus, the contrast readings,
# the set-up screens, the watch's tabs, the calibration (English, German and Japanese) and the charger.
# The set-up screens, the charger and the watch's tabs also in German and Japanese (the program
# follows the locale the walk is started in; the walks find its controls in every language).
pictures="$(pwd)/build/pictures"
walk() {  # walk <folder> <test module> [language]
  local folder="$pictures/$1${3:+/$3}"
  LC_ALL=${3:+$3.UTF-8} LINKORA_WALK_PICTURES="$folder" LINKORA_PICTURES_DIR="$folder" \
    python3 -m unittest discover -s tests/program -p "$2.py"
}
walk window-actions test_window_actions
walk window-menus test_window_menus
walk contrast test_contrast
# Every family's tabs and version box in every shipped language, each picture read for cut
# texts through the program's own layout and for CJK texts shorter than the English ones (the
# walk fails on one).
walk legible-layout test_legible_layout
walk calibration test_calibration_walk
# The box about records that could not be saved, as a full data folder brings it up (root only:
# the walk mounts a file system of its own; the snapshot pictures above hold it in every language).
walk full-disk test_full_disk
for language in en_US de_DE ja_JP; do
  walk set-up-screens test_imprinting "$language"
  walk charger test_charger "$language"
  walk watch-tabs test_watch_tabs "$language"
  walk no-browser test_no_browser "$language"
done
echo "pictures in $(pwd)/build/pictures"
