#!/usr/bin/env bash
# The turtle's drawings under node against the native runner: the spiral of 10,000
# segments and the 2,000 filled circles (bench/turtle_*.txt), each saved as BMP, through
# tavrel-run and through build-web/tavrel-run.mjs (scripts/web.sh --build makes it). Prints
# the best of five wall-clock times of each, the same for an empty script (start-up), and
# the ratio of the drawing times beyond start-up. Target: node at most 2 x native.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="${BUILD_DIR:-$root/build}/bin/tavrel-run"
node_runner="$root/build-web/tavrel-run.mjs"
for needed in "$native" "$node_runner"; do
  [ -f "$needed" ] || { echo "web_turtle_bench: $needed is missing" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
for name in spiral circles; do
  iconv -f UTF-8 -t CP936 "$root/bench/turtle_$name.txt" > "$name.txt"
done
: > empty.txt

# The best of five runs, in seconds.
best() {
  local best_time=
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    best_time=$(awk -v s="$start" -v e="$end" -v b="$best_time" 'BEGIN { t = e - s; print (b == "" || t < b) ? t : b }')
  done
  echo "$best_time"
}

native_empty=$(best "$native" --save empty.bmp empty.txt)
node_empty=$(best node "$node_runner" --save empty.bmp empty.txt)
printf '%-8s %10s %10s %10s\n' "" native node "ratio beyond start-up"
printf '%-8s %10.3f %10.3f\n' empty "$native_empty" "$node_empty"
for name in spiral circles; do
  n=$(best "$native" --save "$name.bmp" "$name.txt")
  w=$(best node "$node_runner" --save "$name.bmp" "$name.txt")
  ratio=$(awk -v w="$w" -v we="$node_empty" -v n="$n" -v ne="$native_empty" 'BEGIN { print (w - we) / (n - ne) }')
  printf '%-8s %10.3f %10.3f %10.2f\n' "$name" "$n" "$w" "$ratio"
done
