#!/usr/bin/env python3
"""Start-up of tavrel-run against the Python interpreter's: how long a whole process takes
to start, run next to nothing and end. A learner's script is often that small, and the
grader starts one tavrel-run for each script it grades.

  empty   a script with nothing but a comment, against `python -c pass`
  line    a script that draws one line (the canvas is made), against `python -c pass`
  save    the line with --save to a PNG file, against `python -c pass`

Runs each pair in turn, tavrel-run then Python, and prints the median CPU seconds (user +
system of the finished child) of each and the median of the pairwise ratios. With
valgrind installed it also counts the instructions that one run of each executes, a
figure that a busy machine does not blur (the kernel's share of a start-up, mapping
libraries and pages, is not in it).

Usage: python3 bench/startup_speed.py [--runs N] [--python PATH] [--runner PATH] [empty line save]
The Python compared against is Debian's /usr/bin/python3.11 where it is installed, else
the real file of the interpreter running this script.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from paired_timing import alternating_pairs

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (label, script text, runner options before the script)
CASES = [
    ("empty", "// 什么也不做\n", []),
    ("line", "前进(100)\n", []),
    ("save", "前进(100)\n", ["--save", "line.png"]),
]
TARGET_RATIO = 1.0
SYSTEM_PYTHON = "/usr/bin/python3.11"


def instructions(command, cwd):
    """The instructions one run executes in user space, counted by callgrind; None without valgrind."""
    valgrind = shutil.which("valgrind")
    if not valgrind:
        return None
    run = subprocess.run([valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
                         cwd=cwd, capture_output=True, text=True, check=False)
    found = re.search(r"Collected : (\d+)", run.stderr)
    return int(found.group(1)) if found else None


def millions(count):
    return "%8.1fM" % (count / 1e6) if count is not None else "%9s" % "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=21, help="timed pairs per case (default 21)")
    parser.add_argument("--python", default=SYSTEM_PYTHON if os.access(SYSTEM_PYTHON, os.X_OK) else sys.executable)
    parser.add_argument("--runner", default=os.environ.get("TAVREL_RUN", os.path.join(ROOT, "build", "bin", "tavrel-run")))
    parser.add_argument("only", nargs="*", help="cases to run (empty, line, save)")
    args = parser.parse_args()
    if not os.access(args.runner, os.X_OK):
        raise SystemExit("build tavrel-run first (scripts/build.sh), or give --runner")
    python = [os.path.realpath(args.python), "-c", "pass"]
    print("tavrel-run: %s" % args.runner)
    print("python:     %s" % " ".join(python))
    print("%d alternating pairs each; CPU seconds of the whole process, medians\n" % args.runs)
    print("%-7s %10s %10s %8s %10s %10s" % ("case", "tavrel", "python", "ratio", "tavrel Ir", "python Ir"))

    with tempfile.TemporaryDirectory() as work:
        python_instructions = instructions(python, work)
        for label, text, options in CASES:
            if args.only and label not in args.only:
                continue
            script = os.path.join(work, label + ".txt")
            with open(script, "wb") as f:
                f.write(text.replace("\n", "\r\n").encode("gbk"))
            tavrel = [args.runner] + options + [script]
            tavrel_median, python_median, ratio = alternating_pairs(tavrel, python, args.runs, work)
            mark = "" if ratio <= TARGET_RATIO else "   above %.1f" % TARGET_RATIO
            print("%-7s %9.4fs %9.4fs %8.2f %10s %10s%s" % (
                label, tavrel_median, python_median, ratio,
                millions(instructions(tavrel, work)), millions(python_instructions), mark), flush=True)


if __name__ == "__main__":
    main()
