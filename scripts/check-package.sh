#!/usr/bin/env bash
# Checks the Debian package built by scripts/package.sh the way a user meets it. Slow and
# run by hand (as root), never by the tests:
#   1. desktop-file-validate, appstreamcli validate and lintian on the package;
#   2. a fresh Debian 12 system made with debootstrap in CHROOT (default
#      /var/tmp/tavrel-check, removed first) installs the package with `apt install`, runs an
#      installed example with tavrel-run, grades the installed grading sample, and starts
#      the workbench under Xvfb as a normal user, who must get the working folder in the
#      home folder while nothing under /usr changes.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(ls build-package/tavrel_*.deb | head -n 1)
root=${CHROOT:-/var/tmp/tavrel-check}
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh: run as root (debootstrap and chroot)" >&2; exit 2; }

missing=()
for p in debootstrap desktop-file-utils appstream lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"

echo "== validators"
# A validator that fails does not stop the check (the install is still worth seeing), but
# the check then fails at its end.
failed=()
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || failed+=(desktop-file-validate)
appstreamcli validate --no-net --pedantic "$unpacked"/usr/share/metainfo/*.xml || failed+=(appstreamcli)
rm -rf "$unpacked"
lintian --info --display-info --fail-on error,warning "$deb" || failed+=(lintian)

echo "== fresh Debian 12 in $root"
# The mirror that apt of this machine uses.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -v -E '^[[:space:]]*#' | grep -o -E 'https?://[^ ]+/debian/?( |$)' | head -n 1 | tr -d ' ' || true)
mirror=${mirror:-http://deb.debian.org/debian}
cleanup() {
  for m in dev/pts dev proc; do
    if mountpoint -q "$root/$m"; then umount "$root/$m"; fi
  done
}
trap cleanup EXIT
cleanup
rm -rf "$root"
debootstrap --variant=minbase bookworm "$root" "$mirror"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

cp "$deb" "$root/tmp/"
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")"
in_root tavrel-run /usr/share/tavrel/脚本目录1/欢迎.txt
in_root tavrel-run --version
# A script that a learner writes with echo in a terminal is UTF-8.
in_root sh -c "echo '控台输出(\"你好，UTF-8\")' > /tmp/终端.txt"
in_root tavrel-run /tmp/终端.txt | grep -x '你好，UTF-8'
# The grading sample: one learner passes, one draws wrongly, one never ends.
in_root sh -c 'cd /tmp && tavrel-grade --task /usr/share/tavrel/评分示例/正方形 /usr/share/tavrel/评分示例/学生'
grep -c '"status"' "$root/tmp/grades/results.jsonl"

echo "== the workbench as a normal user"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth
in_root useradd -m -s /bin/bash learner
touch "$root/tmp/before-start"
in_root su learner -c 'cd /tmp && xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "tavrel & sleep 10; kill \$!"' || true
ls -la "$root/home/learner/Documents/Tavrel"
test -f "$root/home/learner/Documents/Tavrel/欢迎.txt"
test -f "$root/home/learner/.config/tavrel/tavrel.ini"
changed=$(find "$root/usr" -newer "$root/tmp/before-start" -print | head -n 20)
if [ -n "$changed" ]; then
  echo "check-package.sh: the workbench wrote under /usr:" >&2
  echo "$changed" >&2
  exit 1
fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "check-package.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "check-package.sh: all checks passed"
