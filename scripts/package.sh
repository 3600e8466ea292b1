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
cmake -S . -B build-package "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTAVREL_TESTS=OFF
cmake --build build-package --parallel "$(nproc)"
(cd build-package && cpack -G DEB)
ls build-package/tavrel_*.deb
