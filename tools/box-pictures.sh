#!/bin/sh
# Saves PNG pictures of the toolkit's boxes, wrapped texts and progress bar into
# build/pictures/ (or the folder given), at 1x and 2x. Needs a built tree.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/pictures}
cmake --build "$root/build" --target linkora-box-pictures linkora_translations
if [ -n "$DISPLAY" ]; then
  "$root/build/bin/linkora-box-pictures" "$out"
else
  xvfb-run -a -s "-screen 0 1024x768x24" "$root/build/bin/linkora-box-pictures" "$out"
fi
