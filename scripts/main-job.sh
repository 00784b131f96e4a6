#!/usr/bin/env bash
# The project's main job: renders a generated demo signal through the built plug-in module
# with the offline renderer and prints its report.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "demo, default settings:"
dist/zarvo-render --no-progress --demo "$out/demo.wav"
echo "demo, \"Brick wall limiter\" with Threshold -12 dB:"
dist/zarvo-render --no-progress --preset "Brick wall limiter" --set Threshold=-12 --demo "$out/demo-brick.wav"
echo "demo, \"Brick wall limiter\" at -6 dB with 9 dB of Makeup Gain into a -1 dBTP ceiling:"
dist/zarvo-render --no-progress --preset "Brick wall limiter" --set Threshold=-6 \
  --set "Makeup Gain=9" --set "Ceiling Mode=True peak" --set Ceiling=-1 --demo "$out/demo-ceiling.wav"
