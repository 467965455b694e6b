#!/bin/sh
# Draws the skin for review: one contact sheet per family (every embedded image with its name
# and size) and a gallery of the skinned widgets per theme, as PNG files in build/pictures/.
#
#   tools/skin-pictures.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=$build/pictures
cmake --build "$build" --target linkora_art_tool linkora_skin_gallery linkora_translations >/dev/null
mkdir -p "$out"
"$build/bin/linkora_art_tool" --sheet "$out"
# The gallery lays widgets out off-screen; JUCE still wants a display name, not a display.
DISPLAY=${DISPLAY:-:65000} "$build/bin/linkora_skin_gallery" "$out"
