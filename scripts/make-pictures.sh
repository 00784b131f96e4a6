#!/usr/bin/env bash
# Regenerates the editor's pictures with the cairo-based generator in tools/pictures (built in
# build/linux): in resources/img, the background and the knob strip at 1x, 1.5x, 2x and 3x
#   Background.png  Background@1.5x.png  Background@2x.png  Background@3x.png
#   KNB02uni43.png  KNB02uni43@1.5x.png  KNB02uni43@2x.png  KNB02uni43@3x.png
# and previews of the composed editor: build/pictures-preview.png (1x), its pixel-for-pixel
# enlargement build/pictures-preview-zoom.png, and build/pictures-preview@1.5x.png, @2x, @3x.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if [ ! -f build/linux/CMakeCache.txt ]; then
  cmake --preset linux >/dev/null
fi
cmake --build build/linux --target zarvo-pictures -j 4
mkdir -p resources/img
build/linux/tools/pictures/zarvo-pictures resources/img --preview build/pictures-preview.png
echo "make-pictures: wrote resources/img/Background{,@1.5x,@2x,@3x}.png and" \
  "resources/img/KNB02uni43{,@1.5x,@2x,@3x}.png; previews in build/pictures-preview*.png"
