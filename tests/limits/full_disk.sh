#!/usr/bin/env bash
# On a full disk every write that replaces a file fails and leaves the old file whole: the
# runner's --save (PNG and BMP), 保存图形, 写文本文件, 写二进制文件, 写配置项 and 复制文件.
# The disk is a small tmpfs filled to its last page, which only root may mount.
set -uo pipefail
runner=$1
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: mounting a small tmpfs needs root"
  exit 0
fi
work=$(mktemp -d)
disk=$work/disk
mkdir "$disk"
if ! mount -t tmpfs -o size=2m tmpfs "$disk" 2>/dev/null; then
  rmdir "$disk"
  rm -rf "$work"
  echo "SKIPPED: no tmpfs can be mounted here"
  exit 0
fi
trap 'umount "$disk"; rm -rf "$work"' EXIT

script() { printf '%s\r\n' "$@" | iconv -f UTF-8 -t GB18030; }

# The old files, written while there is room.
script '前进(100)' >"$disk/draw.txt"
"$runner" --canvas 64x64 --save "$disk/old.png" "$disk/draw.txt" >/dev/null || exit 1
"$runner" --canvas 64x64 --save "$disk/old.bmp" "$disk/draw.txt" >/dev/null || exit 1
cp "$disk/old.bmp" "$disk/saved.bmp"
printf 'old text' >"$disk/old.txt"
printf 'old' >"$disk/old.bin"
printf '[s]\r\nk=1\r\n' >"$disk/old.ini"
printf 'old copy' >"$disk/old.copy"
head -c 100000 /dev/urandom >"$work/source.bin"
script '控台输出(保存图形("saved.bmp"))' \
  "控台输出(写文本文件(\"old.txt\",取重复文本(10000,\"new\")))" \
  '定义数组(b,3)' 'b.1=1' 'b.2=2' 'b.3=3' \
  '控台输出(写二进制文件(b,"old.bin"))' \
  "控台输出(写配置项(\"old.ini\",\"s\",\"k\",取重复文本(5000,\"v\")))" \
  "控台输出(复制文件(\"$work/source.bin\",\"old.copy\"))" >"$disk/write.txt"
(cd "$disk" && md5sum old.png old.bmp saved.bmp old.txt old.bin old.ini old.copy) >"$work/before"

# Filled to the last page, so that not one more byte can be written.
dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null
failed=0
for picture in old.png old.bmp; do
  if "$runner" --canvas 64x64 --save "$disk/$picture" "$disk/write.txt" >"$work/out" 2>/dev/null; then
    echo "FAILED: --save $picture on a full disk reported success"
    failed=1
  fi
done
expected=$(printf '0\n0\n0\n0\n0')
if [ "$(grep -v '运行' "$work/out" | tr -d '\r')" != "$expected" ]; then
  echo "FAILED: the writers did not all answer 0:"
  cat "$work/out"
  failed=1
fi
if ! (cd "$disk" && md5sum -c --quiet "$work/before"); then
  echo "FAILED: an old file changed"
  failed=1
fi
if ls -A "$disk" | grep -q '^\.'; then
  echo "FAILED: temporary files were left behind: $(ls -A "$disk" | grep '^\.')"
  failed=1
fi
exit "$failed"
