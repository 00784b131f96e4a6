#!/usr/bin/env bash
# Makes dist/ afresh: builds the Linux and Windows release targets, installs both there, then
# the release packages (packaging/package.sh) with the version of the top-level project.
set -euo pipefail
cd "$(dirname "$0")/.."

rm -rf dist
for preset in linux win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  # Without debug information: what users download (the build trees keep it for debugging).
  cmake --install "build/$preset" --prefix dist --strip >/dev/null
done
# The installs put the bundles, the CLAP modules and zarvo-render at the top of dist/.
for clap in "ZarvoLimiter x64.clap" ZarvoLimiter.clap; do
  [ -f "dist/$clap" ] || { echo "make-dist: dist/$clap is missing" >&2; exit 1; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win64/CMakeCache.txt)
packaging/package.sh dist "$version"
