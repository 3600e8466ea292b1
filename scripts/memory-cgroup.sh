#!/usr/bin/env bash
# Runs a command in a memory cgroup of its own, limited to LIMIT bytes (no swap), and
# removes the cgroup afterwards:
#   scripts/memory-cgroup.sh LIMIT COMMAND [ARGUMENT...]
# The exit status is the command's (137 when the kernel killed it for memory). Where no
# memory cgroup can be made (no systemd scope, no cgroup folder that may have children),
# it says why on standard error and exits with 125 without running the command.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: scripts/memory-cgroup.sh LIMIT COMMAND [ARGUMENT...]" >&2
  exit 2
fi
limit=$1
shift

# A transient systemd scope, where systemd runs the machine.
if command -v systemd-run >/dev/null && systemd-run --scope --quiet -p MemoryMax="$limit" true 2>/dev/null; then
  exec systemd-run --scope --quiet -p MemoryMax="$limit" -p MemorySwapMax=0 "$@"
fi

# The mount point of the first file system of that type whose options name the controller.
mount_point_of() {
  awk -v type="$1" -v controller="$2" '{
    for (i = 7; i <= NF; i++) if ($i == "-") break
    if ($(i + 1) == type && (controller == "" || $(i + 3) ~ "(^|,)" controller "(,|$)")) { print $5; exit }
  }' /proc/self/mountinfo
}

# A child of the process's own cgroup, made by hand: cgroup v2, else the v1 memory tree.
cgroup=""
v2=$(mount_point_of cgroup2 '')
base=$(sed -n 's/^0:://p' /proc/self/cgroup)
if [ -n "$v2" ] && [ -n "$base" ] && mkdir "$v2$base/tavrel-$$" 2>/dev/null; then
  if [ -f "$v2$base/tavrel-$$/memory.max" ] && echo "$limit" >"$v2$base/tavrel-$$/memory.max"; then
    cgroup=$v2$base/tavrel-$$
    echo 0 >"$cgroup/memory.swap.max" 2>/dev/null || true
  else
    rmdir "$v2$base/tavrel-$$"
  fi
fi
if [ -z "$cgroup" ]; then
  v1=$(mount_point_of cgroup memory)
  base=$(awk -F: '$2 ~ /(^|,)memory(,|$)/ {print $3; exit}' /proc/self/cgroup)
  if [ -n "$v1" ] && [ -n "$base" ] && mkdir "$v1$base/tavrel-$$" 2>/dev/null; then
    if echo "$limit" >"$v1$base/tavrel-$$/memory.limit_in_bytes"; then
      cgroup=$v1$base/tavrel-$$
      echo "$limit" >"$cgroup/memory.memsw.limit_in_bytes" 2>/dev/null || true
    else
      rmdir "$v1$base/tavrel-$$"
    fi
  fi
fi
if [ -z "$cgroup" ]; then
  echo "no memory cgroup can be made here (no systemd scope, and no cgroup folder that may have children)" >&2
  exit 125
fi

sh -c 'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' sh "$cgroup" "$@" &
child=$!
trap 'kill "$child" 2>/dev/null' INT TERM
wait "$child"
status=$?
# The group empties once its last process has ended.
for _ in 1 2 3 4 5 6 7 8 9 10; do rmdir "$cgroup" 2>/dev/null && break; sleep 0.2; done
exit "$status"
