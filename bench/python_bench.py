"""Benchmarks of the Python package (not tests: figures for the README's performance table).

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py [--repeats 15]

1. A 4-year run of the example site with every column, called from Python (site.run, frame
   included) against the same run in C++ into the core's in-memory sink, alternating, medians
   of CPU time of the calling thread (the run goes on on that thread), so other load on the
   machine falls on both alike.
2. Turning the run's 1,461 rows x 226 columns (227 with the date index) into a DataFrame.
3. Runs on two Python threads against one: wall time of 2*k runs on one thread against k on
   each of two threads, and the process's CPU time: with the GIL released, two threads use up
   to two CPU seconds per second (a held GIL would keep that at one), and the CPU time of the
   runs stays the same, so nothing serialises them. On a machine whose cores are busy with
   other work, the wall-time ratio shows that load rather than the package.
"""

import argparse
import os
import pathlib
import statistics
import threading
import time

import tesmo
from tesmo import _tesmo, runs

ROOT = pathlib.Path(__file__).resolve().parents[1]


def cpu(f):
    start = time.thread_time()
    f()
    return time.thread_time() - start


def wall(f):
    start = time.perf_counter()
    f()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeats", type=int, default=15)
    args = parser.parse_args()
    site = tesmo.Site.read(ROOT / "examples" / "newyork.par", ROOT / "examples" / "newyork.drr")
    print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")

    # 1. Python call against C++ in memory.
    stop = 1461
    py_times, cpp_times = [], []
    site.run(1, stop)
    for _ in range(args.repeats):
        cpp_times.append(cpu(lambda: _tesmo._run_in_memory_cpp(site._core, 1, stop)))
        py_times.append(cpu(lambda: site.run(1, stop)))
    py, cpp = statistics.median(py_times), statistics.median(cpp_times)
    print(f"4-year run, all columns: Python {py * 1e3:.1f} ms, C++ in memory {cpp * 1e3:.1f} ms "
          f"CPU (medians of {args.repeats}); Python {100 * (py / cpp - 1):+.1f} %")

    # 2. The frame alone.
    options = runs.make_options("run", 1, stop, {})
    outcome = _tesmo.run(site._core, options, None)
    symbols = runs.chosen_symbols(None)
    frames = [wall(lambda: runs.frame(outcome, symbols, site.origin, None)) for _ in range(50)]
    df = runs.frame(outcome, symbols, site.origin, None)
    print(f"DataFrame of {df.shape[0]} rows x {df.shape[1]} columns (+ date index): "
          f"{statistics.median(frames) * 1e3:.2f} ms (median of 50)")

    # 3. Threads.
    k = max(2, args.repeats // 5)

    def runs_on(threads):
        def work():
            for _ in range(2 * k // threads):
                site.run(1, stop, outputs=["NEP"])
        pool = [threading.Thread(target=work) for _ in range(threads)]
        for t in pool:
            t.start()
        for t in pool:
            t.join()

    def both(threads):
        cpu0, wall0 = time.process_time(), time.perf_counter()
        runs_on(threads)
        return time.perf_counter() - wall0, time.process_time() - cpu0

    one = [both(1) for _ in range(3)]
    two = [both(2) for _ in range(3)]
    w1, w2 = min(w for w, _ in one), min(w for w, _ in two)
    c1, c2 = min(c for _, c in one), min(c for _, c in two)
    print(f"{2 * k} runs of 4 years: 1 thread {w1:.2f} s, 2 threads {w2:.2f} s wall "
          f"(best of 3): {w1 / w2:.2f} times as fast; CPU {c1:.2f} s against {c2:.2f} s; "
          f"on 2 threads the process used {c2 / w2:.2f} CPU seconds per second")
    print(f"load average {os.getloadavg()[0]:.1f} at the end")


if __name__ == "__main__":
    main()
