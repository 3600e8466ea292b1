#!/usr/bin/env python3
"""Two builds of tavrel-run on the engine workloads of bench/engine/ (see engine_speed.py):
whether a change to the engine, or to what the engine offers its hosts, made scripts run
faster or slower.

For each workload both builds must print the same result line; then it prints the
instructions one run of each executes (callgrind, when valgrind is installed: a figure
that a busy machine does not blur) and the median CPU seconds of alternating pairs, half
of them with each build first, with the ratios candidate / baseline.

Usage: python3 bench/runner_compare.py --baseline PATH [--candidate PATH] [--runs N] [W1 W1b ...]
The candidate is build/bin/tavrel-run unless given.
"""
import argparse
import math
import os
import tempfile

from engine_speed import ROOT, WORKLOADS, prepare, result_line, write_called_scripts
from paired_timing import alternating_pairs
from startup_speed import instructions


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--baseline", required=True, help="the tavrel-run to compare against")
    parser.add_argument("--candidate", default=os.path.join(ROOT, "build", "bin", "tavrel-run"))
    parser.add_argument("--runs", type=int, default=7, help="timed pairs per workload (default 7)")
    parser.add_argument("only", nargs="*", help="labels to run (W1, W1b, W1c, W1d, W1e)")
    args = parser.parse_args()
    for runner in (args.baseline, args.candidate):
        if not os.access(runner, os.X_OK):
            raise SystemExit("no tavrel-run at %s" % runner)
    print("baseline:  %s" % args.baseline)
    print("candidate: %s" % args.candidate)
    print("instructions of one run; CPU seconds of alternating pairs, %d in each order: medians,\n"
          "and the geometric mean of the two orders' median ratios\n" % ((args.runs + 1) // 2))
    print("%-10s %12s %12s %7s %10s %10s %7s" % ("workload", "base Ir", "cand Ir", "ratio", "base", "cand", "ratio"))

    selected = [w for w in WORKLOADS if not args.only or w[0].split()[0] in args.only]
    with tempfile.TemporaryDirectory() as work:
        write_called_scripts(work)
        for label, name, size in selected:
            script, _ = prepare(work, name, size)
            baseline = [args.baseline, script]
            candidate = [args.candidate, script]
            expected = result_line(baseline, work, True)
            actual = result_line(candidate, work, True)
            if expected != actual:
                raise SystemExit("%s: the candidate printed %r, the baseline %r" % (label, actual, expected))
            base_ir = instructions(baseline, work)
            cand_ir = instructions(candidate, work)
            ir_ratio = "%7.4f" % (cand_ir / base_ir) if base_ir and cand_ir else "%7s" % "-"
            # Half the pairs in each order: the first of a pair tends to run slower on a busy
            # machine, and the geometric mean of the two orders' ratios cancels that out.
            half = (args.runs + 1) // 2
            cand_first, base_second, forward = alternating_pairs(candidate, baseline, half, work)
            base_first, cand_second, backward = alternating_pairs(baseline, candidate, half, work)
            cand_median = (cand_first + cand_second) / 2
            base_median = (base_first + base_second) / 2
            ratio = math.sqrt(forward / backward)
            print("%-10s %12s %12s %s %9.3fs %9.3fs %7.3f" % (
                label, base_ir or "-", cand_ir or "-", ir_ratio, base_median, cand_median, ratio), flush=True)


if __name__ == "__main__":
    main()
