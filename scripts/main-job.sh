#!/usr/bin/env bash
# The project's main job: renders a test signal through the limiter's filter graph.
set -euo pipefail
cd "$(dirname "$0")/.."
exec dist/zarvo-demo
