#!/usr/bin/env bash
# Sets up this Debian machine, builds every test configuration and runs every test: natively
# with sanitizers, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")"

scripts/bootstrap.sh
jobs=$(nproc)

echo "=== format"
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror

for preset in linux-asan win64; do
  echo "=== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
# The release builds and packages in dist/, which the package tests of both presets check.
echo "=== dist: release packages"
scripts/make-dist.sh
for preset in linux-asan win64; do
  echo "=== $preset: test"
  ctest --preset "$preset" -j "$jobs"
done

# Threads: the audio thread against presets, state and parameter writes from other threads
# (and, for CLAP, against the editor's queued edits),
# and a short soak (instances, state, editors and audio on their threads at once).
echo "=== linux-tsan: concurrency"
cmake --preset linux-tsan >/dev/null
cmake --build --preset linux-tsan --target plugin_tests zarvo-soak clap_tests
ctest --test-dir build/linux-tsan/plugin -R '^Concurrency\.' --output-on-failure
ctest --test-dir build/linux-tsan/clap -R '^ClapEditorEdits\.EditsDuringProcessing' --output-on-failure
TSAN_OPTIONS=halt_on_error=1 build/linux-tsan/zarvo-soak --seconds 10
# Arbitrary state blobs, parameter queues and blocks, arbitrary PNG files, and arbitrary input
# to the editor (with the gesture rules checked), each for a bounded time.
echo "=== linux-fuzz: bounded fuzz runs"
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz --target state_and_blocks_fuzz png_decode_fuzz editor_input_fuzz
ctest --test-dir build/linux-fuzz/tools/fuzz --output-on-failure

echo "=== all tests passed"
