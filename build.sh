#!/usr/bin/env bash
# Sets up this Debian machine, builds the Linux and Windows targets into dist/ and runs the
# main job.
set -euo pipefail
cd "$(dirname "$0")"

scripts/bootstrap.sh
for preset in linux win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  cmake --install "build/$preset" --prefix dist >/dev/null
done

scripts/main-job.sh
