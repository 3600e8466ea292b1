#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavrel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/bin/tavrel-run build/bin/脚本目录1/欢迎.txt
