#!/usr/bin/env bash
# Sets up this Debian machine, builds every test configuration and runs every test: natively
# with sanitizers, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")"

scripts/bootstrap.sh
jobs=$(nproc)
for preset in linux-asan win64; do
  echo "=== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
for preset in linux-asan win64; do
  echo "=== $preset: test"
  ctest --preset "$preset" -j "$jobs"
done
echo "=== all tests passed"
