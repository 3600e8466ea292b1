#!/usr/bin/env bash
# Turtle drawing speed. Two drawings, (a) a spiral of 10,000 segments and (b) 2,000 filled
# circles of radius 20, made three ways on an 800 x 600 canvas:
#   tavrel-run --save          the script through the whole system, saved as BMP
#   turtle_limit               QPainter on a QImage, the same drawing in C++ (the limit)
#   Python's turtle module     tracer(0, 0), under xvfb-run
# Prints the best of five wall-clock times of each (process start included), the runner's
# start-up alone, and the ratios. Targets: tavrel-run at most 3 x the limit plus its
# start-up, and faster than Python's turtle.
# Builds what it needs in $BUILD_DIR (default build/); installs python3-tk when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$build" -j2 --target tavrel-run turtle_limit > /dev/null
runner="$build/bin/tavrel-run"
limit="$build/bench/turtle_limit"

python=/usr/bin/python3
if ! "$python" -c "import tkinter" 2> /dev/null; then
  echo "installing python3-tk for the comparison" >&2
  apt-get install -y -q python3-tk > /dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for name in spiral circles; do
  iconv -f UTF-8 -t CP936 "$root/bench/turtle_$name.txt" > "$work/$name.txt"
done
: > "$work/empty.txt"
export QT_QPA_PLATFORM=offscreen

best() {
  local best_ns=""
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    local t=$((end - start))
    if [ -z "$best_ns" ] || [ "$t" -lt "$best_ns" ]; then best_ns=$t; fi
  done
  echo "$best_ns"
}

startup=$(best "$runner" --save "$work/empty.bmp" "$work/empty.txt")
python_startup=$(best xvfb-run -a "$python" -c "import turtle; s = turtle.Screen(); turtle.bye()")
printf "tavrel-run start-up (empty script, --save): %8.3f s\n" "$(awk -v t="$startup" 'BEGIN{print t/1e9}')"
printf "python turtle start-up (xvfb-run):          %8.3f s\n\n" "$(awk -v t="$python_startup" 'BEGIN{print t/1e9}')"
for name in spiral circles; do
  tavrel=$(best "$runner" --save "$work/$name.bmp" "$work/$name.txt")
  qpainter=$(best "$limit" "$name" "$work/${name}_limit.bmp")
  python_ns=$(best xvfb-run -a "$python" "$root/bench/turtle_python.py" "$name")
  awk -v n="$name" -v t="$tavrel" -v q="$qpainter" -v p="$python_ns" -v s="$startup" -v ps="$python_startup" 'BEGIN {
    printf "%s\n", n
    printf "  tavrel-run --save     %8.3f s   (drawing beyond start-up %.3f s)\n", t / 1e9, (t - s) / 1e9
    printf "  QPainter limit        %8.3f s\n", q / 1e9
    printf "  python turtle         %8.3f s   (beyond its start-up %.3f s)\n", p / 1e9, (p - ps) / 1e9
    printf "  tavrel / limit        %8.2f   (beyond start-up: %.2f; target at most 3)\n", t / q, (t - s) / q
    printf "  python / tavrel       %8.2f   (target above 1)\n\n", p / t
  }'
done
