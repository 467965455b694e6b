#!/bin/sh
# Saves PNG pictures of the main window in each state and theme into build/pictures/screens/
# (or under the folder given). Needs a built tree.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/pictures}
cmake --build "$root/build" --target linkora-screen-pictures linkora_translations
if [ -n "$DISPLAY" ]; then
  "$root/build/bin/linkora-screen-pictures" "$out"
else
  xvfb-run -a -s "-screen 0 1024x768x24" "$root/build/bin/linkora-screen-pictures" "$out"
fi
