#!/usr/bin/env bash
# Grades 200 learners' scripts made from the sample in the run directory's 评分示例 folder
# (each learner a copy of the right square or of the wrong drawing, in turn) against the
# sample task, and prints the wall-clock time of the whole grading (target: well under a
# minute on two cores). The endless learner is left out: its time is its time limit.
# Environment: TAVREL_GRADE (the grader), JOBS (its --jobs), LEARNERS (default 200).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
grader="${TAVREL_GRADE:-$root/build/bin/tavrel-grade}"
[ -x "$grader" ] || { echo "build tavrel-grade first (scripts/build.sh)" >&2; exit 2; }
sample="$(dirname "$grader")/评分示例"
[ -d "$sample/正方形" ] || { echo "the sample $sample is missing" >&2; exit 2; }
learners="${LEARNERS:-200}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for ((n = 1; n <= learners; n++)); do
  if ((n % 2)); then model="王小明"; else model="李华"; fi
  mkdir -p "$work/class/学生$n"
  cp "$sample/学生/$model/正方形.txt" "$work/class/学生$n/"
done

jobs=()
[ -n "${JOBS:-}" ] && jobs=(--jobs "$JOBS")
# The processor time of the grader and of every runner it waited for, beside the wall
# clock: on a machine that others share, the wall clock measures them too.
TIMEFORMAT='%R %U %S'
{ time "$grader" --task "$sample/正方形" "${jobs[@]}" --out "$work/out" "$work/class" > "$work/summary.txt"; } 2> "$work/time.txt"
head -1 "$work/summary.txt"
read -r wall user system < <(tail -1 "$work/time.txt")
awk -v w="$wall" -v u="$user" -v s="$system" -v n="$learners" -v c="$(nproc)" -v l="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
  printf "graded %d scripts in %.1f s of wall-clock time on %d cores (load average %s before)\n", n, w, c, l
  printf "processor time %.1f s (%.0f ms a script): %.1f s of wall-clock time on %d idle cores\n", u + s, (u + s) * 1000 / n, (u + s) / c, c
  printf "target: well under 60 s\n"
}'
