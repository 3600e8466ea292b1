#!/usr/bin/env bash
# The cost of keeping a run as an animation: tavrel-run with --gif against the same run
# without it, for (a) 300 moves on a canvas of 8000 x 8000 (the frames compare only what
# the moves changed) and (b) the example spiral at full speed on the default canvas.
# Prints the best of three wall-clock times of each, the frames and the file sizes.
# Target: (a) within a few seconds.
# Builds what it needs in $BUILD_DIR (default build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$build" -j2 --target tavrel-run tavrel-run-canvas > /dev/null
runner="$build/bin/tavrel-run"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'i=0\n循环(i<300)\n前进(20)\n右转(59)\ni=i+1\n循环尾()\n' | iconv -f UTF-8 -t CP936 > "$work/moves.txt"
iconv -f UTF-8 -t CP936 "$root/data/examples/彩色螺旋.txt" > "$work/spiral.txt"
export QT_QPA_PLATFORM=offscreen

best() {
  local best_ns=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    local t=$((end - start))
    if [ -z "$best_ns" ] || [ "$t" -lt "$best_ns" ]; then best_ns=$t; fi
  done
  echo "$best_ns"
}

frames() { python3 -c "import sys; print(open(sys.argv[1],'rb').read().count(b'\x21\xf9\x04'))" "$1"; }

report() {
  local name=$1 canvas=$2 script=$3
  local plain gif
  plain=$(best "$runner" --canvas "$canvas" "$script")
  gif=$(best "$runner" --canvas "$canvas" --gif "$work/$name.gif" "$script")
  awk -v n="$name" -v c="$canvas" -v p="$plain" -v g="$gif" -v f="$(frames "$work/$name.gif")" \
      -v b="$(stat -c %s "$work/$name.gif")" 'BEGIN {
    printf "%s on %s\n", n, c
    printf "  without --gif  %8.3f s\n", p / 1e9
    printf "  with --gif     %8.3f s   (%d frames, %d bytes)\n\n", g / 1e9, f, b
  }'
}

report "300 moves" 8000x8000 "$work/moves.txt"
report "spiral" 800x600 "$work/spiral.txt"
