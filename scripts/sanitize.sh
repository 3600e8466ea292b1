#!/usr/bin/env bash
# Builds the engine and its built-ins with AddressSanitizer, UBSan and the standard library's
# assertions (_GLIBCXX_ASSERTIONS, set by TAVREL_SANITIZE) and runs their tests.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build-asan/CMakeCache.txt ]; then
  cmake -S . -B build-asan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DTAVREL_ENGINE_ONLY=ON -DTAVREL_SANITIZE=ON
fi
cmake --build build-asan --parallel "$(nproc)"
# A failed allocation returns null, as the C library's does, instead of ending the test:
# the canvas and memory tests check that the program survives one.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --output-on-failure --parallel "$(nproc)")
