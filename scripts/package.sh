#!/usr/bin/env bash
# Builds the Debian package build-package/tavrel_VERSION_ARCH.deb: a Release build for
# the prefix /usr with Debian's hardening flags, without the tests, packed by CPack (its
# dependencies on shared libraries come from dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# A package is built from scratch (ccache keeps that quick): a build folder carried across
# a rebase once gave a tavrel-grade that smashed its stack.
rm -rf build-package
cmake -S . -B build-package "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTAVREL_TESTS=OFF \
  -DTAVREL_WEB_ENGINE_REQUIRED=ON
cmake --build build-package --parallel "$(nproc)"
# The browser page, installed in share/tavrel/web: the WebAssembly module first
# (build-web/), then the page's folder around it; never with the stand-in engine.
scripts/web.sh --build
cmake --build build-package --parallel "$(nproc)" --target tavrel_web
(cd build-package && cpack -G DEB)
ls build-package/tavrel_*.deb
