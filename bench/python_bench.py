"""Benchmarks of the Python package (not tests: figures for the README's performance table).

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py [--repeats 15]

1. A 4-year run of the example site with every column, called from Python (site.run, frame
   included) against the same run in C++ into the core's in-memory sink, alternating, medians
   of CPU time of the calling thread (the run goes on on that thread), so other load on the
   machine falls on both alike.
2. Turning the run's 1,461 rows x 226 columns (227 with the date index) into a DataFrame.
3. Runs on two Python threads against one: 2*k runs on one thread against k on each of two,
   and as a control the same runs on the core's own pool of two threads (tesmo.ensemble),
   alternating in rounds in one process. Per run: wall time, the process's CPU time, minor
   page faults and context switches. CPU time, faults and switches that stay the same on 1
   and 2 threads, and match the pool's, mean that nothing in the package costs more on two
   threads; on a machine whose cores are busy with other work, the wall-time ratio shows
   that load rather than the package.
4. A run on the main thread, alone and beside a Python thread that keeps the GIL busy.
"""

import argparse
import os
import pathlib
import resource
import statistics
import threading
import time

import pandas as pd

import tesmo
from tesmo import _tesmo, runs

ROOT = pathlib.Path(__file__).resolve().parents[1]


def cpu(f):
    start = time.thread_time()
    f()
    return time.thread_time() - start


def per_run(f, runs):
    """Wall time, CPU time of the process, minor page faults and context switches per run."""
    before = resource.getrusage(resource.RUSAGE_SELF)
    start = time.perf_counter()
    f()
    seconds = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_SELF)
    cpu_time = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    switches = (after.ru_nvcsw + after.ru_nivcsw) - (before.ru_nvcsw + before.ru_nivcsw)
    return (seconds / runs, cpu_time / runs, (after.ru_minflt - before.ru_minflt) / runs,
            switches / runs)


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

    # 3. Threads, alternating in rounds: 2k runs on one Python thread, k on each of two, and
    # the same 2k runs as an ensemble on the core's pool of two threads (no Python between
    # the runs), as the control. Per run: wall time, the process's CPU time, minor page
    # faults and context switches.
    k = max(2, args.repeats // 5)
    design = pd.DataFrame({"mF": [site.parameters["mF"]] * (2 * k)})

    def python_threads(threads):
        def work():
            for _ in range(2 * k // threads):
                site.run(1, stop, outputs=["NEP"])
        pool = [threading.Thread(target=work) for _ in range(threads)]
        for t in pool:
            t.start()
        for t in pool:
            t.join()

    cases = {
        "1 Python thread": lambda: python_threads(1),
        "2 Python threads": lambda: python_threads(2),
        "core pool, 2 threads": lambda: tesmo.ensemble(site, design, stop=stop,
                                                       outputs=["NEP"], jobs=2),
    }
    figures = {name: [] for name in cases}
    for _ in range(max(3, args.repeats // 3)):
        for name, case in cases.items():
            figures[name].append(per_run(case, 2 * k))
    for name, rows in figures.items():
        w, c, f, s = (statistics.median(r[i] for r in rows) for i in range(4))
        print(f"{2 * k} runs of 4 years, {name:21}: per run {w * 1e3:6.1f} ms wall, "
              f"{c * 1e3:5.1f} ms CPU, {f:5.1f} page faults, {s:5.1f} context switches")
    w1, w2 = (statistics.median(r[0] for r in figures[n])
              for n in ("1 Python thread", "2 Python threads"))
    print(f"2 Python threads {w1 / w2:.2f} times as fast as 1 (medians of the rounds; wall "
          f"time follows the load of the machine, CPU time much less)")

    # 4. A run on the main thread beside a Python thread that keeps the GIL busy: the run
    # must not wait for the GIL while it looks for Ctrl-C.
    alone, beside = [], []
    for _ in range(max(3, args.repeats // 3)):
        alone.append(wall(lambda: site.run(1, stop, outputs=["NEP"])))
        done = threading.Event()

        def spin():
            while not done.is_set():
                pass
        busy = threading.Thread(target=spin)
        busy.start()
        beside.append(wall(lambda: site.run(1, stop, outputs=["NEP"])))
        done.set()
        busy.join()
    print(f"4-year run on the main thread: {statistics.median(alone) * 1e3:.1f} ms alone, "
          f"{statistics.median(beside) * 1e3:.1f} ms beside a busy Python thread (wall, "
          f"medians)")
    print(f"load average {os.getloadavg()[0]:.1f} at the end")


if __name__ == "__main__":
    main()
