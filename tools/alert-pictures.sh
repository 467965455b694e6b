#!/bin/sh
# Saves PNG pictures of every alert kind, every update offer, the error-report box in its states and each device
# body in its theme into build/pictures/ (or the folder given), in English and German.
# Needs a built tree.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/pictures}
cmake --build "$root/build" --target linkora-alert-pictures linkora_translations
for language in en de; do
  if [ -n "$DISPLAY" ]; then
    "$root/build/bin/linkora-alert-pictures" "$out" "$language"
  else
    xvfb-run -a -s "-screen 0 1024x768x24" "$root/build/bin/linkora-alert-pictures" "$out" "$language"
  fi
done
