"""Whole-process CPU timing of two commands in alternating pairs, shared by the speed benchmarks."""
import os
import statistics
import subprocess


def child_cpu_seconds(command, cwd, cpu=None):
    """Runs the command with its output thrown away, on the given CPU if one is given; its
    user + system CPU seconds."""
    pin = (lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, cwd=cwd, stdout=null, stderr=null, preexec_fn=pin)
        _, status, usage = os.wait4(process.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise SystemExit("%s failed with status %d" % (" ".join(command), code))
    return usage.ru_utime + usage.ru_stime


def alternating_pairs(first, second, runs, cwd, one_cpu_a_pair=False):
    """Times first and second one after the other, runs times; returns the median time of each
    and the median of the pairwise ratios first / second.

    With one_cpu_a_pair, both runs of a pair are held on one CPU, the pairs taking the CPUs in
    turn: where the CPUs run at different speeds (a virtual machine's often do, and one may be
    busy with other work), a pair of single-threaded programs split across two of them
    measures the CPUs rather than the programs."""
    cpus = sorted(os.sched_getaffinity(0)) if one_cpu_a_pair else [None]
    first_times, second_times, ratios = [], [], []
    for run in range(runs):
        cpu = cpus[run % len(cpus)]
        a = child_cpu_seconds(first, cwd, cpu)
        b = child_cpu_seconds(second, cwd, cpu)
        first_times.append(a)
        second_times.append(b)
        ratios.append(a / b if b > 0 else float("inf"))
    return statistics.median(first_times), statistics.median(second_times), statistics.median(ratios)
