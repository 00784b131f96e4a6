#!/usr/bin/env bash
# Regenerates the editor's pictures, resources/img/Background.png and resources/img/KNB02uni43.png,
# with the cairo-based generator in tools/pictures (built in build/linux), and writes a preview of
# the composed editor to build/pictures-preview.png (and build/pictures-preview-3x.png).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if [ ! -f build/linux/CMakeCache.txt ]; then
  cmake --preset linux >/dev/null
fi
cmake --build build/linux --target zarvo-pictures -j 4
mkdir -p resources/img
build/linux/tools/pictures/zarvo-pictures resources/img --preview build/pictures-preview.png
echo "make-pictures: wrote resources/img/Background.png and resources/img/KNB02uni43.png;" \
  "preview in build/pictures-preview.png"
