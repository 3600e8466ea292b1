#!/usr/bin/env bash
# Short lines whose work a hostile script can make large: each runs through tavrel-run at
# a size n and at 2n, and the time of the line itself (the run less an empty run) is
# printed for both with their ratio. Work that grows linearly doubles (ratio near 2);
# shapes, bounded by the canvas they can touch, stay as they are (ratio near 1).
#   bench/hostile_lines.sh [CASE...]   (backward forward replace split circle ellipse fill calls)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runner="${TAVREL_RUN:-$root/build/bin/tavrel-run}"
[ -x "$runner" ] || { echo "build tavrel-run first (scripts/build.sh)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian: time)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The script of a case at size n, as UTF-8 lines.
script() {
  local n=$1
  case "$2" in
    backward)  # the last place of "a…ab" (n bytes) in a text of 2n "a": none
      printf 't=取重复文本(%d,"a")\ns=取重复文本(%d,"a")$"b"\nr=倒找文本(t,s)\n' $((2 * n)) $((n - 1)) ;;
    forward)
      printf 't=取重复文本(%d,"a")\ns=取重复文本(%d,"a")$"b"\nr=寻找文本(t,s)\n' $((2 * n)) $((n - 1)) ;;
    replace)  # case-blind: "A…AB" of n bytes against 2n "a"
      printf 't=取重复文本(%d,"a")\ns=取重复文本(%d,"A")$"B"\nr=子文本替换(t,s,"x")\n' $((2 * n)) $((n - 1)) ;;
    split)
      printf 't=取重复文本(%d,"a")\ns=取重复文本(%d,"a")$"b"\nr=分割文本(p,t,s)\n' $((2 * n)) $((n - 1)) ;;
    circle)  # a circle of radius n in each edge mode, with a wide pen
      printf '画笔尺寸(9)\n绘图模式(%d)\n画圆(%d)\n' 0 "$n"
      printf '绘图模式(%d)\n画圆(%d)\n' 1 "$n" 2 "$n" ;;
    ellipse)
      printf '绘图模式(1)\n画笔尺寸(9)\n画椭圆(%d,%d)\n画矩形(%d,%d)\n' "$n" $((n / 2)) "$n" "$n" ;;
    fill)
      printf '置角度(30)\n画圆(%d,1)\n画矩形(%d,%d,1)\n' "$n" "$n" "$n" ;;
    calls)  # one line of n calls
      printf 'x=0'
      printf '+取绝对值(1)%.0s' $(seq "$n")
      printf '\n' ;;
  esac
}

# The best of three runs of a script file, in nanoseconds of CPU time (user and system):
# on a shared machine the wall-clock time says more about the neighbours than the line.
best() {
  local best_ns=""
  for _ in 1 2 3; do
    local t
    /usr/bin/time -o "$work/time" -f '%U %S' "$runner" "$1" > /dev/null
    t=$(awk '{ printf "%.0f", ($1 + $2) * 1e9 }' "$work/time")
    if [ -z "$best_ns" ] || [ "$t" -lt "$best_ns" ]; then best_ns=$t; fi
  done
  echo "$best_ns"
}

printf 'x=1\r\n' > "$work/empty.txt"
empty=$(best "$work/empty.txt")

measure() {
  local name=$1 n=$2
  local times=()
  for size in "$n" $((2 * n)); do
    script "$size" "$name" | sed 's/$/\r/' | iconv -f UTF-8 -t CP936 > "$work/$name-$size.txt"
    local t
    t=$(best "$work/$name-$size.txt")
    times+=($((t > empty ? t - empty : 0)))
  done
  awk -v name="$name" -v n="$n" -v a="${times[0]}" -v b="${times[1]}" 'BEGIN {
    printf "%-9s n=%-11s %8.3f s   2n: %8.3f s   ratio %5.2f\n", name, n, a / 1e9, b / 1e9, (a > 0 ? b / a : 0)
  }'
}

echo "CPU time of an empty run: $(awk -v t="$empty" 'BEGIN { printf "%.3f s", t / 1e9 }') (taken off every figure)"
# The cases to measure: those named on the command line, else all of them.
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(backward forward replace split circle ellipse fill calls)
for name in "${cases[@]}"; do
  case "$name" in
    backward | forward | replace | split) measure "$name" 200000 ;;
    circle | ellipse | fill) measure "$name" 2147483648 ;;
    calls) measure "$name" 20000 ;;
    *) echo "no case $name" >&2; exit 2 ;;
  esac
done
