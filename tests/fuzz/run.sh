#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang and runs them for a chosen time,
# at a low priority:
#   tests/fuzz/run.sh [script|picture|both] [SECONDS]   (default: both, 600 seconds)
# "both" runs the two harnesses side by side. Findings (crashes, timeouts, running out of
# memory) land in build-fuzz/findings/NAME/, the growing corpus in build-fuzz/corpus/NAME/,
# and the CPU time each run took in build-fuzz/cpu-NAME.txt. Never part of CI: fuzzing has
# no end.
#
# Where the machine lets us, the fuzzer runs in a memory cgroup of its own
# (scripts/memory-cgroup.sh), so that the engine's memory checks see a real limit, as on a
# school's desktop; elsewhere it runs without one.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
target=${1:-both}
seconds=${2:-600}
case "$target" in script | picture | both) ;; *)
  echo "usage: tests/fuzz/run.sh [script|picture|both] [SECONDS]" >&2
  exit 2
  ;;
esac

# clang and its libFuzzer runtime (Debian: clang and libclang-rt-dev).
need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CXX=clang++ cmake -S tests/fuzz -B build-fuzz "${generator[@]}"
fi
if [ "$target" = both ]; then
  nice -n 10 cmake --build build-fuzz
  status=0
  "$0" script "$seconds" &
  script_run=$!
  "$0" picture "$seconds" || status=$?
  wait "$script_run" || status=$?
  cat build-fuzz/cpu-script.txt build-fuzz/cpu-picture.txt
  exit "$status"
fi
nice -n 10 cmake --build build-fuzz --target "${target}_fuzzer"

# The seed corpus: the example and lesson scripts and the golden test scripts, converted to
# code page 936 as the engine reads them; for pictures, the test pictures.
seeds=build-fuzz/seeds/$target
corpus=build-fuzz/corpus/$target
findings=build-fuzz/findings/$target
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$findings"
dictionary=()
if [ "$target" = script ]; then
  n=0
  while IFS= read -r -d '' file; do
    n=$((n + 1))
    iconv -f UTF-8 -t GB18030 "$file" >"$seeds/$n.txt" 2>/dev/null || cp "$file" "$seeds/$n.txt"
  done < <(find data/examples data/tutorials tests/scripts tests/lessons -name '*.txt' -print0)
  # libFuzzer takes printable ASCII between the quotes: the other bytes become \xNN.
  grep -v '^#' tests/fuzz/script.dict | iconv -f UTF-8 -t GB18030 |
    python3 -c 'import sys; sys.stdout.write("".join(chr(b) if b < 0x80 else "\\x%02X" % b for b in sys.stdin.buffer.read()))' \
      >build-fuzz/script.dict
  dictionary=(-dict="$root/build-fuzz/script.dict" -max_len=4096)
else
  cp tests/fixtures/pictures/* "$seeds/"
  dictionary=(-max_len=65536)
fi

# A memory cgroup of 3 GiB for the fuzzer; libFuzzer's own limit lies below it, so that it
# reports (and keeps) an input that runs away with memory before the kernel ends it.
limit=$((3 * 1024 * 1024 * 1024))
rss_limit_mb=2800

# allocator_may_return_null: a script asking for more memory than the sanitizer's
# allocator gives must meet std::bad_alloc, as it would without the sanitizer.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
# Qt's image readers remark on every broken picture; the fuzzer's own lines are what count.
export QT_LOGGING_RULES="qt.gui.imageio*=false"
# The times are wall-clock times of a process at a low priority, which a busy machine can
# stretch many times over: a line counts as slow only far beyond its second.
run=(/usr/bin/time -o "$root/build-fuzz/cpu-$target.txt" -f "$target: %U s user, %S s system, %e s elapsed"
  nice -n 10 "$root/build-fuzz/${target}_fuzzer" "${dictionary[@]}" -max_total_time="$seconds"
  -timeout=120 -report_slow_units=60 -rss_limit_mb=$rss_limit_mb -artifact_prefix="$root/$findings/" -print_final_stats=1
  "$root/$corpus" "$root/$seeds")
status=0
scripts/memory-cgroup.sh "$limit" "${run[@]}" || status=$?
if [ "$status" -eq 125 ]; then
  echo "fuzzing without a memory limit"
  status=0
  "${run[@]}" || status=$?
fi
exit "$status"
