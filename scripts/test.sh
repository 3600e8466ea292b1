#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# The WebAssembly module, which the node comparison and the browser tests run.
scripts/web.sh --build
(cd build && ctest --output-on-failure --parallel "$(nproc)")
scripts/sanitize.sh
