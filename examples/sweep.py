# SPDX-License-Identifier: MIT
"""Renders a sweep of pages with the Python module karvo through a Dask distributed client: one
format varied in FXD and FYD over one grid of heights, one page per (FXD, FYD), written to a
folder as page_FXD_FYD.EXT as the pages come back.

    python3 sweep.py --out pages                      # a local cluster, one worker per core
    python3 sweep.py --workers 2 --steps 4 --out pages
    python3 sweep.py --scheduler tcp://host:8786 --out pages   # workers on other machines

On a real cluster the workers need the module karvo (the python3-karvo package, or
PYTHONPATH naming a build's python folder); docs/cluster.md tells the rest.
"""
import argparse
import os
import zlib

import numpy as np
from distributed import WorkerPlugin

import karvo


def sweep_grid(n=41):
    """The sweep's grid of heights: a ripple over a square of n × n nodes."""
    x = np.linspace(-3, 3, n)
    r = np.hypot(x[None, :], x[:, None])
    return np.cos(2 * r) * np.exp(-r / 2)


def sweep_format():
    """The sweep's format, before FXD and FYD are set."""
    return karvo.Format(Lx=120, Ly=80, Lz=50, IPL=2, ZND=1, ZMN=-1, ZMX=1,
                        XLabel="x", YLabel="y", ZLabel="cos 2r · e^(-r/2)")


def angles(steps):
    """The (FXD, FYD) pairs of the sweep: `steps` values of each from 5 to 85 degrees."""
    values = np.linspace(5, 85, steps) if steps > 1 else np.array([30.0])
    return [(float(a), float(b)) for a in values for b in values]


def render_page(format_bytes, heights, fxd, fyd, kind, lines):
    """One page of the sweep, as bytes (lines None: the kind's own)."""
    fmt = karvo.Format.from_bytes(format_bytes)
    fmt.FXD = fxd
    fmt.FYD = fyd
    page = karvo.Page(A=karvo.Slot(fmt, heights, comments=[f"FXD = {fxd:g}, FYD = {fyd:g}"]))
    return bytes(page.render(kind, lines=lines))


def render_pages(format_bytes, heights, pairs, kind, lines):
    """The pages of several (FXD, FYD) pairs: the task each worker runs. A page takes a few
    milliseconds; a task of several pages keeps the scheduler's share of the time small."""
    return [render_page(format_bytes, heights, fxd, fyd, kind, lines) for fxd, fyd in pairs]


def page_name(fxd, fyd, kind):
    return f"page_{fxd:g}_{fyd:g}.{kind}"


class OneCorePerWorker(WorkerPlugin):
    """A worker plugin that holds each worker process, every thread of it, to one core of its
    own (by the worker's number, on the cores the process may use): the engine then draws on
    the calling thread alone, as it does on one core, instead of every process starting
    threads for all the machine's cores."""

    name = "karvo-one-core"

    def setup(self, worker):
        cores = sorted(os.sched_getaffinity(0))
        number = str(worker.name).rsplit("-", 1)[-1]
        index = int(number) if number.isdigit() else zlib.crc32(str(worker.name).encode())
        core = {cores[index % len(cores)]}
        for thread in os.listdir("/proc/self/task"):
            try:
                os.sched_setaffinity(int(thread), core)
            except OSError:
                pass  # a thread that has ended


def hold_workers_to_one_core(client):
    """Registers OneCorePerWorker with the client's workers, those to come included."""
    plugin = OneCorePerWorker()
    if hasattr(client, "register_plugin"):  # distributed 2023.9 and later
        client.register_plugin(plugin)
    else:
        client.register_worker_plugin(plugin)


def run(client, out, steps=8, kind="png", lines=None, grid=None, per_task=None):
    """Renders the sweep on `client`'s workers into the folder `out`; returns the names written,
    in the sweep's order. The grid and the format go to every worker once; the pages come back
    `per_task` at a time (by default about eight tasks per worker thread) and are written as
    they come, so memory holds a few tasks' pages at a time."""
    from distributed import as_completed

    os.makedirs(out, exist_ok=True)
    heights = client.scatter(sweep_grid() if grid is None else grid, broadcast=True)
    fmt = client.scatter(sweep_format().to_bytes(), broadcast=True)
    pairs = angles(steps)
    if per_task is None:
        threads = max(1, sum(client.nthreads().values()))
        per_task = max(1, min(64, len(pairs) // (8 * threads)))
    futures = {}
    for start in range(0, len(pairs), per_task):
        chunk = pairs[start:start + per_task]
        future = client.submit(render_pages, fmt, heights, chunk, kind, lines,
                               key=f"karvo-pages-{kind}-{lines}-{start}", pure=False)
        futures[future] = [page_name(fxd, fyd, kind) for fxd, fyd in chunk]
    for future in as_completed(futures):
        for name, data in zip(futures[future], future.result()):
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
        future.release()
    return [page_name(fxd, fyd, kind) for fxd, fyd in pairs]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--scheduler", help="address of a running Dask scheduler (tcp://host:8786)")
    parser.add_argument("--workers", type=int, default=os.cpu_count(),
                        help="worker processes of the local cluster (no --scheduler)")
    parser.add_argument("--steps", type=int, default=8, help="values of FXD and of FYD (steps² pages)")
    parser.add_argument("--kind", default="png", choices=["png", "pdf", "wmf", "svg"])
    parser.add_argument("--lines", choices=["painted", "visible"],
                        help="how the meshes are drawn (default: visible for pdf and svg)")
    parser.add_argument("--out", required=True, help="folder for the pages")
    args = parser.parse_args()

    from distributed import Client, LocalCluster

    if args.scheduler:
        client = Client(args.scheduler)
    else:
        # One thread per worker: a process draws one page at a time.
        client = Client(LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True))
    with client:
        hold_workers_to_one_core(client)
        names = run(client, args.out, args.steps, args.kind, args.lines)
    print(f"{len(names)} pages in {args.out}")


if __name__ == "__main__":
    main()
