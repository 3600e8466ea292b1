#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tavrel need.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libxcb1-dev
  libqscintilla2-qt6-dev
  libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont
  libgif-dev
  mdbtools mdbtools-dev libglib2.0-dev
  fonts-wqy-microhei
  libgtest-dev libgmock-dev
  python3 xvfb xauth openbox x11-utils xdg-utils xdotool
  chromium emscripten
)
# The browser page is bundled by npm packages and tested with node. A node from another
# source (NodeSource) brings its own npm, which Debian's npm package would conflict with.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
