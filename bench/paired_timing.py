"""Whole-process CPU timing of two commands in alternating pairs, shared by the speed benchmarks."""
import os
import statistics
import subprocess


def child_cpu_seconds(command, cwd):
    """Runs the command with its output thrown away; its user + system CPU seconds."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, cwd=cwd, stdout=null, stderr=null)
        _, status, usage = os.wait4(process.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise SystemExit("%s failed with status %d" % (" ".join(command), code))
    return usage.ru_utime + usage.ru_stime


def alternating_pairs(first, second, runs, cwd):
    """Times first and second one after the other, runs times; returns the median time of each
    and the median of the pairwise ratios first / second."""
    first_times, second_times, ratios = [], [], []
    for _ in range(runs):
        a = child_cpu_seconds(first, cwd)
        b = child_cpu_seconds(second, cwd)
        first_times.append(a)
        second_times.append(b)
        ratios.append(a / b if b > 0 else float("inf"))
    return statistics.median(first_times), statistics.median(second_times), statistics.median(ratios)
