#!/usr/bin/env bash
# Builds and runs the font and widget pictures: one PNG per interface language with every
# font id, and one of the look and feel's widgets, in build/pictures/ (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/pictures}"
cmake --build build --target linkora-font-pictures linkora_translations
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a build/bin/linkora-font-pictures "$out"
fi
exec build/bin/linkora-font-pictures "$out"
