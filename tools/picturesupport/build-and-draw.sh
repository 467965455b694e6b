#!/bin/sh
# Builds one of the picture programs with the catalogues it reads and runs it into a folder,
# in a virtual display of its own when there is no display:
#   tools/picturesupport/build-and-draw.sh <target> <output folder>
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
target=$1
out=$2
cmake --build "$root/build" --target "$target" linkora_translations
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/build/bin/$target" "$out"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" "$root/build/bin/$target" "$out"
