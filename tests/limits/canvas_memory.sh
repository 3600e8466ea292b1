#!/usr/bin/env bash
# A canvas larger than the memory a run may take is refused before it is made, with a
# message and status 2: by tavrel-run under an address-space limit (as the grader runs it),
# and by the grader for a task whose canvas= no run could hold. Before, the runner drew into
# a picture that had failed to allocate and crashed, and every learner was graded crashed.
set -uo pipefail
runner=$1
grader=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

printf '前进(100)\r\n' | iconv -f UTF-8 -t GB18030 >"$work/draw.txt"
out=$(ulimit -v $((1024 * 1024)); "$runner" --canvas 12000x12000 "$work/draw.txt" 2>&1)
status=$?
if [ "$status" -ne 2 ] || ! grep -q "canvas of 12000x12000 needs" <<<"$out"; then
  echo "FAILED: tavrel-run --canvas 12000x12000 under a 1 GiB address space: status $status, output:"
  echo "$out"
  failed=1
fi
out=$(ulimit -v $((1024 * 1024)); "$runner" --canvas 4000x3000 "$work/draw.txt" 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAILED: tavrel-run --canvas 4000x3000 under a 1 GiB address space: status $status, output:"
  echo "$out"
  failed=1
fi

mkdir -p "$work/task" "$work/learners"
printf '[task]\ncanvas=12000x12000\n' >"$work/task/task.ini"
cp "$work/draw.txt" "$work/learners/one.txt"
out=$("$grader" --task "$work/task" --out "$work/out" "$work/learners" 2>&1)
status=$?
if [ "$status" -ne 2 ] || ! grep -q "canvas of 12000x12000 needs" <<<"$out"; then
  echo "FAILED: a task with canvas=12000x12000: status $status, output:"
  echo "$out"
  failed=1
fi
exit "$failed"
