#!/usr/bin/env bash
# Workbench start-up against Python's turtle window: the milliseconds from starting each
# program until its canvas colour shows in the middle of the screen, on an X display of
# its own with a window manager (xvfb-run and openbox). Runs the two in turn; prints each
# run and the medians. The workbench should show its canvas no later than Python's
# turtle window does.
#   bench/startup_bench.sh [RUNS]        (default 9)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${1:-9}"
cmake --build "$build" -j2 --target tavrel first_frame > /dev/null
python="$(python3 -c 'import os, sys; print(os.path.realpath(sys.executable))')"
if ! "$python" -c "import tkinter" 2> /dev/null; then
  echo "installing python3-tk for the comparison" >&2
  apt-get install -y -q python3-tk > /dev/null
  python=/usr/bin/python3
fi
command -v openbox > /dev/null || { echo "needs openbox" >&2; exit 2; }

cat > "$build/bench/startup_inner.sh" <<INNER
#!/usr/bin/env bash
set -euo pipefail
openbox > /dev/null 2>&1 &
wm=\$!
sleep 1
tavrel=(); python=()
for i in \$(seq $runs); do
  # The canvas colour of the workbench (red 0, green 96, blue 192) and the turtle's white.
  tavrel+=("\$("$build/bench/first_frame" 0060c0 "$build/bin/tavrel")")
  python+=("\$("$build/bench/first_frame" ffffff "$python" -c "import turtle; turtle.Screen(); turtle.mainloop()")")
done
kill \$wm
median() { printf '%s\n' "\$@" | sort -n | awk '{a[NR]=\$1} END {print a[int((NR+1)/2)]}'; }
echo "tavrel workbench:     \${tavrel[*]} ms   median \$(median "\${tavrel[@]}") ms"
echo "python turtle window: \${python[*]} ms   median \$(median "\${python[@]}") ms"
INNER
chmod +x "$build/bench/startup_inner.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/startup_inner.sh"
