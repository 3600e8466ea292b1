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
check() {
  local name=$1 expected_line=$2
  shift 2
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t GB18030 >"$work/$name.txt"
  local out status
  out=$("$root/scripts/memory-cgroup.sh" "$limit" "$runner" "$work/$name.txt" 2>&1)
  status=$?
  if [ "$status" -eq 125 ]; then
    echo "SKIPPED: $out"
    exit 0
  fi
  if [ "$status" -ne 1 ] || ! grep -q "错误信息：;$expected_line,行;内存不足" <<<"$out"; then
    echo "FAILED: $name: status $status (137 is a kill by the kernel), output:"
    echo "$out"
    failed=1
  fi
}

check array 2 'x=1' '定义数组(a,100000000)'
check joined 3 'a="0123456789abcdef"' '循环(1)' 'a=a$a' '循环尾()'
check replaced 2 't=取重复文本(1000000,"a")' 'r=子文本替换(t,"a",取重复文本(10000,"b"))'
check split 2 't=取重复文本(60000000,",")' 'n=分割文本(p,t,",")'
check picture 1 "载入图片(\"$work/bomb.pcx\",0,0)"
exit "$failed"
