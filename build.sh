#!/usr/bin/env bash
# Sets up this Debian machine, builds the Linux and Windows targets, makes dist/ (the bundles,
# the renderer, the installer, the archives and their checksums) and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"

scripts/bootstrap.sh
scripts/make-dist.sh

scripts/main-job.sh
