#!/usr/bin/env bash
# Under a memory cgroup the kernel promises every allocation and then kills the program
# that touches more than the limit. A script line that asks for far more memory than the
# group leaves must end with 内存不足 instead, as on a machine without a limit, and the
# runner must go on to its end line.
set -uo pipefail
runner=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
limit=$((384 * 1024 * 1024))

# A PCX header that declares 8192 x 8192 pixels of 256 colours, with no picture data.
pcx() {
  printf '\x0a\x05\x01\x08\x00\x00\x00\x00\xff\x1f\xff\x1f'
  head -c 53 /dev/zero
  printf '\x01\x00\x20'
  head -c 60 /dev/zero
}
pcx >"$work/bomb.pcx"

failed=0
# run NAME EXPECTED_STATUS PATTERN [RUNNER_OPTION...]: runs $work/NAME.txt in the cgroup and
# expects that status and a line of the output matching PATTERN.
run() {
  local name=$1 expected_status=$2 pattern=$3
  shift 3
  local out status
  out=$("$root/scripts/memory-cgroup.sh" "$limit" "$runner" "$@" "$work/$name.txt" 2>&1)
  status=$?
  if [ "$status" -eq 125 ]; then
    echo "SKIPPED: $out"
    exit 0
  fi
  if [ "$status" -ne "$expected_status" ] || ! grep -q -- "$pattern" <<<"$out"; then
    echo "FAILED: $name: status $status (137 is a kill by the kernel), output:"
    echo "$out" | head -c 2000
    failed=1
  fi
}

# check NAME LINE SCRIPT_LINE...: the script must end with 内存不足 on that line (of the
# script itself, or of NAME.txt when it calls itself).
check() {
  local name=$1 expected_line=$2
  shift 2
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t GB18030 >"$work/$name.txt"
  run "$name" 1 "错误信息：\($name.txt\)\?;$expected_line,行;内存不足"
}

check array 2 'x=1' '定义数组(a,100000000)'
check joined 3 'a="0123456789abcdef"' '循环(1)' 'a=a$a' '循环尾()'
check replaced 2 't=取重复文本(1000000,"a")' 'r=子文本替换(t,"a",取重复文本(10000,"b"))'
check split 2 't=取重复文本(60000000,",")' 'n=分割文本(p,t,",")'
check picture 1 "载入图片(\"$work/bomb.pcx\",0,0)"
# Memory held a piece at a time, each piece too small to be looked at alone: a 15 MB text
# appended to an array again and again, and a 6 MB local in each of many nested 调用.
check appended 4 't=取重复文本(15000000,"a")' '定义数组(a,0)' '循环(1)' '加入成员(a,t)' '循环尾()'
check nested 1 'l=取重复文本(6000000,"b")' '调用("nested.txt")'
# A script of millions of lines: loaded, it must fit (3 MB of line ends, as a script can
# write and call), or be refused as a whole (48 MiB of them) before it fills the memory.
printf '%s\r\n' '写文本文件("written.txt",取重复文本(1500000,字符(13,10)))' '调用("written.txt")' '控台输出("完")' |
  iconv -f UTF-8 -t GB18030 >"$work/ends_called.txt"
run ends_called 0 '^完'
yes $'\r' | head -n $((24 * 1024 * 1024)) >"$work/ends.txt"
run ends 1 "错误信息：;1,行;内存不足"
# A canvas larger than the memory left is refused before it is made.
printf '前进(100)\r\n' >"$work/canvas.txt"
run canvas 2 "canvas of 16384x16384 needs" --canvas 16384x16384
exit "$failed"
