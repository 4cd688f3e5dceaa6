#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times the sweep of examples/sweep.py three ways and prints pages per second: the module in one
process on one core, the module on a local Dask cluster of one worker per core, and karvo-render
run by xargs -P on the same pages' files. Each is run REPEATS times; the median is printed, with
the machine's load before and after.

    bench/sweep_bench.py BUILD_DIR [STEPS] [REPEATS]      # STEPS² pages (default 20: 400)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(repo, "build"))
steps = int(sys.argv[2]) if len(sys.argv) > 2 else 20
repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 3
sys.path.insert(0, os.path.join(build, "python"))
sys.path.insert(0, os.path.join(repo, "examples"))
os.environ["PYTHONPATH"] = os.pathsep.join(sys.path[:2] + [os.environ.get("PYTHONPATH", "")])

import karvo  # noqa: E402
import sweep  # noqa: E402

render = os.path.join(build, "src", "app", "karvo-render")
cores = len(os.sched_getaffinity(0))
pairs = sweep.angles(steps)
fmt = sweep.sweep_format().to_bytes()
grid = sweep.sweep_grid()


def one_core():
    os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
    try:
        start = time.perf_counter()
        for fxd, fyd in pairs:
            sweep.render_page(fmt, grid, fxd, fyd, "png", "painted")
        return time.perf_counter() - start
    finally:
        os.sched_setaffinity(0, set(range(os.cpu_count())))


def dask_cluster(out):
    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=cores, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster) as client:
            sweep.hold_workers_to_one_core(client)
            # Every worker's toolkit and fonts started before the clock.
            client.run(lambda: len(karvo.Page(A=karvo.Slot(karvo.Format())).png(dpi=24)))
            start = time.perf_counter()
            sweep.run(client, out, steps, "png")
            return time.perf_counter() - start


def xargs_files(folder):
    """The pages' files for karvo-render: one format file per page, one numeric file for all."""
    slot = karvo.Slot(sweep.sweep_format(), grid)
    slot.write(os.path.join(folder, "f.dat"), os.path.join(folder, "z.dat"))
    lines = []
    for fxd, fyd in pairs:
        name = sweep.page_name(fxd, fyd, "png")
        f = karvo.Format.from_bytes(fmt)
        f.FXD, f.FYD = fxd, fyd
        f.write(os.path.join(folder, name + ".dat"))
        (open(os.path.join(folder, name + ".txt"), "w", encoding="utf-8")
         .write(f"FXD = {fxd:g}, FYD = {fyd:g}\r\n"))
        lines.append(name)
    with open(os.path.join(folder, "pages"), "w") as f:
        f.write("\n".join(lines) + "\n")


def xargs(folder, jobs):
    start = time.perf_counter()
    # A run that fails is told by xargs and timed like the others; the pages are compared below.
    subprocess.run(f"xargs -P {jobs} -I{{}} {render} -o out/{{}} A={{}}.dat,z.dat,{{}}.txt < pages",
                   shell=True, cwd=folder, check=False)
    return time.perf_counter() - start


def load():
    return os.getloadavg()[0]


def main():
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "out"))
        xargs_files(work)
        results = {}
        print(f"{len(pairs)} pages of {grid.shape[1]} × {grid.shape[0]}, PNG at 96 dpi; {cores} cores; load {load():.1f}")
        for name, run in (("module, one process on one core", one_core),
                          (f"module, Dask LocalCluster of {cores} worker processes", lambda: dask_cluster(os.path.join(work, "dask"))),
                          ("karvo-render, xargs -P 1", lambda: xargs(work, 1)),
                          (f"karvo-render, xargs -P {cores}", lambda: xargs(work, cores))):
            times = [run() for _ in range(repeats)]
            results[name] = len(pairs) / statistics.median(times)
            print(f"{name:55s} {results[name]:8.1f} pages/s  (median of {repeats}: {statistics.median(times):.2f} s)")
        # The three ways draw the same pages.
        for fxd, fyd in pairs[:: max(1, len(pairs) // 10)]:
            name = sweep.page_name(fxd, fyd, "png")
            a = open(os.path.join(work, "out", name), "rb").read()
            b = open(os.path.join(work, "dask", name), "rb").read()
            assert a == b == sweep.render_page(fmt, grid, fxd, fyd, "png", "painted"), name
        print(f"load after: {load():.1f}; the pages of the three ways are the same bytes")


# The Dask workers start as new processes that import this file: only the first one runs it.
if __name__ == "__main__":
    main()
