# SPDX-License-Identifier: MIT
# examples/sweep.py on a local Dask cluster of two worker processes: every page of the sweep the
# same, byte for byte, as the module draws it in this process.
import importlib.util
import os

import pytest

import karvo

distributed = pytest.importorskip("distributed")

SOURCE = os.environ.get("KARVO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


def load_sweep():
    spec = importlib.util.spec_from_file_location("sweep", os.path.join(SOURCE, "examples", "sweep.py"))
    sweep = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(sweep)
    return sweep


def thread_affinities():
    """How many cores each thread of this process may run on (a thread that has ended left out)."""
    sizes = set()
    for thread in os.listdir("/proc/self/task"):
        try:
            sizes.add(len(os.sched_getaffinity(int(thread))))
        except OSError:
            pass
    return sizes


@pytest.mark.parametrize("kind,lines", [("png", "painted"), ("svg", "visible")])
def test_sweep_on_two_workers_is_the_pages_of_one_process(tmp_path, kind, lines):
    sweep = load_sweep()
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, local_directory=str(tmp_path / "dask")) as cluster:
        with distributed.Client(cluster) as client:
            # The workers are other processes, with a module of their own.
            pids = set(client.run(os.getpid).values())
            assert len(pids) == 2 and os.getpid() not in pids
            # Each worker held to one core, every thread of it, where the machine has two.
            sweep.hold_workers_to_one_core(client)
            if len(os.sched_getaffinity(0)) >= 2:
                held = client.run(thread_affinities)
                assert all(sizes == {1} for sizes in held.values())
                cores = client.run(lambda: tuple(os.sched_getaffinity(0)))
                assert len(set(cores.values())) == 2
            names = sweep.run(client, str(tmp_path / "pages"), steps=3, kind=kind, lines=lines, per_task=2)
    assert len(names) == 9 and len(set(names)) == 9
    assert sorted(os.listdir(tmp_path / "pages")) == sorted(names)
    fmt = sweep.sweep_format().to_bytes()
    grid = sweep.sweep_grid()
    pages = set()
    for (fxd, fyd), name in zip(sweep.angles(3), names):
        here = sweep.render_page(fmt, grid, fxd, fyd, kind, lines)
        there = (tmp_path / "pages" / name).read_bytes()
        assert there == here, name
        pages.add(here)
    # Each angle draws a page of its own.
    assert len(pages) == 9
