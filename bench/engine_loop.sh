#!/usr/bin/env bash
# Times a counting loop of one million passes through tavrel-run and the same loop in
# Python 3, and prints both and their ratio (best of five runs each, start-up included).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runner="${TAVREL_RUN:-$root/build/bin/tavrel-run}"
[ -x "$runner" ] || { echo "build tavrel-run first (scripts/build.sh)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf 'i=1\r\n循环(i<1000000)\r\ni=i+1\r\n循环尾()\r\n' | iconv -f UTF-8 -t CP936 > "$work/loop.txt"
printf 'i = 1\nwhile i < 1000000: i = i + 1\n' > "$work/loop.py"

best() {
  local best_ns=""
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    local t=$((end - start))
    if [ -z "$best_ns" ] || [ "$t" -lt "$best_ns" ]; then best_ns=$t; fi
  done
  echo "$best_ns"
}

tavrel_ns=$(best "$runner" "$work/loop.txt")
python_ns=$(best python3 "$work/loop.py")
awk -v t="$tavrel_ns" -v p="$python_ns" 'BEGIN {
  printf "tavrel-run loop: %.3f s\n", t / 1e9
  printf "python3 loop:    %.3f s\n", p / 1e9
  printf "ratio:           %.2f (target: at most 8)\n", t / p
}'
