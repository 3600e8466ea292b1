#!/usr/bin/env python3
"""Script speed against Python 3: each workload of bench/engine/ run through tavrel-run and
the same program run by the Python interpreter, in alternating pairs, timed as whole
processes (user + system CPU seconds of the finished child, start-up included). Both runs
of a pair are held on one CPU, the pairs taking the CPUs in turn.

  W1   a counting loop of one million passes
  W1b  the loop with an 如果 on a remainder, a text append and an array write and read
  W1c  Fibonacci(20) by recursive 调用 of a script file (a recursive function in Python)
  W1d  a text of SIZE characters built by s=s$"a", then 1,000 取文本长度 and 寻找文本;
       run at 100,000 and 200,000 characters to show that it grows linearly
  W1e  bubble sort of 2,000 numbers in an array

Prints the median times, the median of the pairwise ratios tavrel / python, and the
growth of W1d from the smaller size to the larger. Both programs must print the same
result line, which is checked before anything is timed.

Usage: python3 bench/engine_speed.py [--runs N] [--python PATH] [--runner PATH] [W1 W1d ...]
The Python compared against is the interpreter binary itself (by default the real file
of the one running this script, never a version manager's shim).
"""
import argparse
import os
import subprocess
import sys
import tempfile

from paired_timing import alternating_pairs

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = os.path.join(ROOT, "bench", "engine")

# (label, script, Python program, size substituted for SIZE, or None)
WORKLOADS = [
    ("W1", "w1", None),
    ("W1b", "w1b", None),
    ("W1c", "w1c", None),
    ("W1d 100k", "w1d", 100000),
    ("W1d 200k", "w1d", 200000),
    ("W1e", "w1e", None),
]
TARGET_RATIO = 1.5
TARGET_GROWTH = 2.5


def result_line(command, cwd, tavrel):
    completed = subprocess.run(command, cwd=cwd, capture_output=True, check=False)
    output = completed.stdout.decode("utf-8", "replace")
    lines = output.splitlines()
    # The runner prints the start line, the script's output and the end line, and exits
    # with 0 only after a normal end (the workloads never call 结束程序).
    if tavrel:
        if completed.returncode != 0 or len(lines) < 3:
            raise SystemExit("%s did not end normally:\n%s" % (" ".join(command), output))
        lines = lines[1:-1]
    return "\n".join(lines)


def write_called_scripts(work):
    """Puts the scripts that workloads run with 调用 into work: 调用 finds them in the folder
    of the script that runs."""
    with open(os.path.join(SOURCES, "fib.txt"), encoding="utf-8") as f:
        with open(os.path.join(work, "fib.txt"), "wb") as out:
            out.write(f.read().replace("\n", "\r\n").encode("gbk"))


def prepare(work, name, size):
    """Writes the workload's script (code page 936) and Python program into work."""
    def text_of(path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        return text.replace("SIZE", str(size)) if size else text

    suffix = "_%d" % size if size else ""
    script = os.path.join(work, name + suffix + ".txt")
    with open(script, "wb") as f:
        f.write(text_of(os.path.join(SOURCES, name + ".txt")).replace("\n", "\r\n").encode("gbk"))
    program = os.path.join(work, name + suffix + ".py")
    with open(program, "w", encoding="utf-8") as f:
        f.write(text_of(os.path.join(SOURCES, name + ".py")))
    return script, program


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=7, help="timed pairs per workload (default 7)")
    parser.add_argument("--python", default=os.path.realpath(sys.executable))
    parser.add_argument("--runner", default=os.environ.get("TAVREL_RUN", os.path.join(ROOT, "build", "bin", "tavrel-run")))
    parser.add_argument("only", nargs="*", help="labels to run (W1, W1b, W1c, W1d, W1e)")
    args = parser.parse_args()
    if not os.access(args.runner, os.X_OK):
        raise SystemExit("build tavrel-run first (scripts/build.sh), or give --runner")
    python = os.path.realpath(args.python)
    version = subprocess.run([python, "-c", "import sys; print(sys.version.split()[0])"],
                             capture_output=True, text=True, check=True).stdout.strip()
    print("tavrel-run: %s" % args.runner)
    print("python:     %s (%s)" % (python, version))
    print("%d alternating pairs each; CPU seconds of the whole process, medians\n" % args.runs)
    print("%-10s %10s %10s %8s" % ("workload", "tavrel", "python", "ratio"))

    selected = [w for w in WORKLOADS if not args.only or w[0].split()[0] in args.only]
    medians = {}
    with tempfile.TemporaryDirectory() as work:
        write_called_scripts(work)
        for label, name, size in selected:
            script, program = prepare(work, name, size)
            tavrel_command = [args.runner, script]
            python_command = [python, program]
            expected = result_line(python_command, work, False)
            actual = result_line(tavrel_command, work, True)
            if expected != actual:
                raise SystemExit("%s: tavrel printed %r, python %r" % (label, actual, expected))
            medians[label], python_median, ratio = alternating_pairs(tavrel_command, python_command, args.runs, work,
                                                                     one_cpu_a_pair=True)
            mark = "" if ratio <= TARGET_RATIO else "   above %.1f" % TARGET_RATIO
            print("%-10s %9.3fs %9.3fs %8.2f%s" % (label, medians[label], python_median, ratio, mark),
                  flush=True)
    if "W1d 100k" in medians and "W1d 200k" in medians:
        growth = medians["W1d 200k"] / medians["W1d 100k"]
        mark = "" if growth <= TARGET_GROWTH else "   above %.1f" % TARGET_GROWTH
        print("\nW1d 200k / 100k: %.2f (linear growth gives 2 or less)%s" % (growth, mark))


if __name__ == "__main__":
    main()
