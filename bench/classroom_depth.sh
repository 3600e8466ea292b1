#!/usr/bin/env bash
# The classroom's path check in a deep folder: a script goes down n folders (创建目录 and
# 改变目录 at every level, each checked against the learner's folder), then writes and
# reads a file at the bottom. Each depth runs with and without the classroom profile; the
# CPU time of the run is printed for n and 2n with the ratio of the two. A check that takes
# time in proportion to the path's length makes the whole descent grow as n squared
# (ratio near 4), not as n cubed (ratio near 8).
#   bench/classroom_depth.sh [N]   (default 500)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runner="${TAVREL_RUN:-$root/build/bin/tavrel-run}"
[ -x "$runner" ] || { echo "build tavrel-run first (scripts/build.sh)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian: time)" >&2; exit 2; }
n=${1:-500}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# CPU seconds (user and system) of one run in a fresh learner's folder.
run() {
  local depth=$1 mode=$2 folder="$work/learner"
  rm -rf "$folder" && mkdir -p "$folder"
  printf 'i=0\n循环(i<%d)\n创建目录("d")\n改变目录("d")\ni=i+1\n循环尾()\n写文本文件("x.txt","1")\n控台输出(读文本文件("x.txt"))\n' \
    "$depth" > "$folder/deep.txt"
  local args=()
  [ "$mode" = on ] && args=(--classroom)
  (cd "$folder" && /usr/bin/time -o "$work/time" -f '%U %S' "$runner" "${args[@]}" deep.txt > "$work/out")
  grep -q '^1' "$work/out" || { echo "the run at depth $depth ($mode) did not reach the bottom:" >&2; cat "$work/out" >&2; exit 1; }
  awk '{ printf "%.2f", $1 + $2 }' "$work/time"
}

for mode in off on; do
  a=$(run "$n" "$mode")
  b=$(run $((2 * n)) "$mode")
  awk -v m="$mode" -v n="$n" -v a="$a" -v b="$b" \
    'BEGIN { printf "classroom %-3s  depth %5d: %7.2f s   depth %5d: %7.2f s   ratio %.1f\n", m, n, a, 2 * n, b, (a > 0 ? b / a : 0) }'
done
