# SPDX-License-Identifier: MIT
# The pages of the Python module against karvo-render: the same bytes for the same files and
# options, from files and from NumPy grids, and the drawing run's messages; pages drawn in the
# children of a fork.
import multiprocessing
import os
import signal
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import karvo
from conftest import EXAMPLES, RENDER, example_args, render, same_pdf


def example_page():
    slots = {}
    for arg in example_args():
        letter, files = arg.split("=", 1)
        slots[letter] = karvo.Slot.from_files(*(os.path.join(EXAMPLES, f) for f in files.split(",")))
    return karvo.Page(**slots)


# (name, karvo-render options, output extension, Page.render keywords)
CASES = [
    ("screen png", [], "png", {}),
    ("screen png at 120 dpi", ["--screen-dpi", "120"], "png", {"dpi": 120}),
    ("printer png", ["--target", "printer", "--printer-dpi", "150"], "png",
     {"target": "printer", "printer_dpi": 150}),
    ("pdf", [], "pdf", {}),
    ("pdf at 300 dpi, visible lines", ["--printer-dpi", "300", "--lines", "visible"], "pdf",
     {"dpi": 300, "lines": "visible"}),
    ("wmf", [], "wmf", {}),
    ("wmf of a selection", ["--selection", "20,30,150,160"], "wmf", {"selection": (20, 30, 150, 160)}),
    ("svg", [], "svg", {}),
    ("svg of a selection, visible lines", ["--selection", "20,30,150,160", "--lines", "visible"], "svg",
     {"selection": (20, 30, 150, 160), "lines": "visible"}),
    ("svg at 144 dpi", ["--screen-dpi", "144"], "svg", {"dpi": 144}),
    ("svg, painted lines", ["--lines", "painted"], "svg", {"lines": "painted"}),
    ("png of a selection", ["--selection", "20,30,150,160"], "png", {"selection": (20, 30, 150, 160)}),
    ("printer png of a selection", ["--target", "printer", "--printer-dpi", "200", "--selection", "0,0,100,50"],
     "png", {"target": "printer", "dpi": 200, "selection": (0, 0, 100, 50)}),
]


@pytest.mark.parametrize("name,options,ext,keywords", CASES, ids=[c[0] for c in CASES])
def test_example_page_is_karvo_renders(tmp_path, name, options, ext, keywords):
    page = example_page()
    out = page.render(ext, **keywords)
    expected, _, status = render(options + ["-o", str(tmp_path / f"page.{ext}")] + example_args())
    assert status == 0
    assert isinstance(out, bytes) and out.kind == ext
    if ext == "pdf":
        assert same_pdf(bytes(out), expected)
    else:
        assert bytes(out) == expected
    # The file that save() writes is the same page.
    saved = tmp_path / f"saved.{ext}"
    assert page.save(saved, **keywords) == []
    if ext == "pdf":
        assert same_pdf(saved.read_bytes(), expected)
    else:
        assert saved.read_bytes() == expected


def grid(nx=23, ny=17):
    x = np.linspace(-2, 2, nx)
    y = np.linspace(-1.5, 1.5, ny)
    return (np.exp(-(x[None, :] ** 2 + y[:, None] ** 2)) * np.cos(3 * x[None, :])).astype(np.float64)


def numpy_page():
    fmt = karvo.Format(FXD=35, FYD=25, IPL=2, ZND=2, XLabel="x (mm)", YLabel="y", ZLabel="高さ")
    saddle = karvo.Format(FNT=1, LDR=2, Lx=45, ZND=1, ZMN=-1, ZMX=1)
    return karvo.Page(
        A=karvo.Slot(fmt, grid(), comments=["図 1　NumPy の格子。", "second line"]),
        B=karvo.Slot(saddle, grid(9, 30)[::-1] * 0.7),
        D=karvo.Slot(fmt.copy(FXD=0, FYD=60), np.asfortranarray(grid(40, 3)), comments="D"),
        E=karvo.Slot(fmt.copy(Lz=10)),
    )


@pytest.mark.parametrize("ext", ["png", "pdf", "wmf", "svg"])
def test_numpy_page_is_karvo_render_of_its_files(tmp_path, ext):
    page = numpy_page()
    args = []
    for letter in karvo.SLOTS:
        slot = page[letter]
        if slot is None:
            continue
        names = [f"{letter}.dat", f"{letter}_z.dat" if slot.heights is not None else None,
                 f"{letter}.txt" if slot.comments is not None else None]
        slot.write(*(None if n is None else tmp_path / n for n in names))
        args.append(f"{letter}=" + ",".join(n or "" for n in names))
    expected, _, status = render(["-o", f"page.{ext}"] + args, cwd=tmp_path)
    assert status == 0
    out = page.render(ext)
    assert same_pdf(bytes(out), expected) if ext == "pdf" else bytes(out) == expected
    # The files read back make the same slots.
    again = karvo.Page(**{k: karvo.Slot.from_files(*(tmp_path / n if n else None for n in a[2:].split(",")))
                          for k, a in zip([a[0] for a in args], args)})
    assert same_pdf(bytes(again.render(ext)), bytes(out)) if ext == "pdf" else bytes(again.render(ext)) == bytes(out)


def test_dtypes_and_orders_draw_the_page_of_their_singles():
    heights = grid()
    single = karvo.Page(A=karvo.Slot(karvo.Format(ZND=2), heights.astype(np.float32))).png()
    for variant in (heights, np.asfortranarray(heights), heights.astype(np.longdouble),
                    heights.astype(np.float32)[:, ::-1][:, ::-1]):
        assert bytes(karvo.Page(A=karvo.Slot(karvo.Format(ZND=2), variant)).png()) == bytes(single)
    whole = np.arange(12 * 9).reshape(9, 12) % 7
    for dtype in (np.int8, np.uint16, np.int64):
        assert bytes(karvo.Page(A=karvo.Slot(karvo.Format(), whole.astype(dtype))).png()) == bytes(
            karvo.Page(A=karvo.Slot(karvo.Format(), whole.astype(np.float32))).png())
    # The slot keeps its own copy: changing the array afterwards changes no page.
    mutable = heights.copy()
    slot = karvo.Slot(karvo.Format(ZND=2), mutable)
    mutable[:] = 0
    assert bytes(karvo.Page(A=slot).png()) == bytes(single)


def stderr_lines(messages):
    """The messages as karvo-render writes them: "[TITLE] TEXT", then "  DETAIL"."""
    lines = []
    for m in messages:
        lines.append(f"[{m.title}] {m.text}")
        if m.detail:
            lines.append(f"  {m.detail}")
    return lines


def test_messages_are_karvo_renders(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    fmt = karvo.Format(FXD=95, LDR=3, ZND=9)
    karvo.Slot(fmt, grid()).write("f.dat", "z.dat", "c.txt")
    page = karvo.Page(A=karvo.Slot.from_files("f.dat", "z.dat", "c.txt"), C=karvo.Slot(fmt, grid()))
    out = page.png()
    _, stderr, status = render(["-o", "p.png", "A=f.dat,z.dat,c.txt", "C=f.dat,z.dat"], cwd=tmp_path)
    assert status == 1
    # The same messages and details; the slot made in memory names no file.
    expected = [line.replace(" file f.dat", " file").replace(" file z.dat", " file")
                if line.startswith("  slot C,") else line for line in stderr.splitlines()]
    assert stderr_lines(out.messages) == expected
    assert len(expected) == 12
    assert out.messages[0] == karvo.Message(
        " 1st Format Data Error", "FXD は 0 以上，90 未満に設定して下さい。FXD=30 として描画を継続します。",
        "slot A, format file f.dat: line 6, value 1 (FXD) is 95; it must be at least 0 and below 90 degrees; 30 is used")
    assert [m.title for m in out.messages].count(" 3rd Format Data Error") == 3
    # The program's checks, also without drawing; the printer shows no message.
    assert fmt.check() == [m.text for m in out.messages[:3]]
    assert page.pdf().messages == []


def test_messages_speak_the_users_language_as_karvo_renders_do():
    # The language is chosen once in a process: a Python of its own for each locale.
    script = ("import karvo\n"
              "out = karvo.Page(A=karvo.Slot(karvo.Format(FNT=3))).png()\n"
              "print(out.messages[0].title + '|' + out.messages[0].text)\n"
              "print(karvo.Format(LWD=0).check()[0])\n")
    cases = [
        ({"LANG": "C.UTF-8"}, [" 1st Format Data Error|FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。",
                               "LWD は 1 以上に設定して下さい。LWD=1 として描画を継続します。"]),
        ({"LANG": "ja_JP.UTF-8"}, [" 1st Format Data Error|FNT は 0, 1 から選んで下さい。FNT=0 として描画を継続します。",
                                   "LWD は 1 以上に設定して下さい。LWD=1 として描画を継続します。"]),
        ({"LANG": "en_US.UTF-8"}, [" 1st Format Data Error|FNT must be 0 or 1. Drawing goes on with FNT=0.",
                                   "LWD must be 1 or more. Drawing goes on with LWD=1."]),
    ]
    for locale, expected in cases:
        env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE")}
        env.update(locale)
        done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        assert done.stdout.splitlines() == expected, locale


def test_silent_targets_note_a_graph_not_drawn(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    karvo.Slot(karvo.Format(), grid()).write("f.dat", "z.dat")
    (tmp_path / "f.dat").write_bytes(b"\r\n".join((tmp_path / "f.dat").read_bytes().split(b"\r\n")[:12]))
    with pytest.raises(karvo.FormatError):
        karvo.Slot.from_files("f.dat", "z.dat")
    # A slot whose ZND is set after its heights were checked stops at the drawing.
    slot = karvo.Slot(karvo.Format(ZND=1), grid() * 1e5)
    slot.format.ZND = 6
    out = karvo.Page(B=slot).svg()
    assert out.messages == [karvo.Message(
        "", "Graph Data の値は整数部が (7-ZND) 桁以下にして下さい。描画を中断します。",
        out.messages[0].detail)]
    assert out.messages[0].detail.startswith("slot B was not drawn; slot B, numeric file: height ")
    assert karvo.Page(B=slot).png().messages[0].title == " 2nd Graph Data Error"


def test_heights_beyond_a_fixed_range_are_noted_as_karvo_render_notes(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    slot = karvo.Slot(karvo.Format(ZND=2, ZMN=-0.5, ZMX=0.5), grid())
    slot.write("f.dat", "z.dat")
    read = karvo.Slot.from_files("f.dat", "z.dat")
    for kind in ("png", "pdf", "svg"):
        assert len(karvo.Page(D=slot).render(kind).messages) == 1
        out = karvo.Page(D=read).render(kind)
        _, stderr, status = render(["-o", f"p.{kind}", "D=f.dat,z.dat"], cwd=tmp_path)
        assert status == 1 and len(out.messages) == 1
        assert stderr.splitlines() == ["karvo-render: " + out.messages[0].text, "  " + out.messages[0].detail]


def test_save_replaces_a_file_or_says_why_not(tmp_path):
    page = karvo.Page(A=karvo.Slot(karvo.Format(), grid()))
    missing = tmp_path / "no-such-folder" / "page.png"
    with pytest.raises(karvo.OutputError) as e:
        page.save(missing)
    result = subprocess.run([RENDER, "-o", str(missing), "A=f.dat"], capture_output=True, text=True)
    assert result.stderr == f"karvo-render: cannot write {missing}: {e.value.text}\n"
    assert e.value.detail == str(missing) and isinstance(e.value, OSError)
    target = tmp_path / "page.svg"
    target.write_bytes(b"old")
    assert page.save(target) == []
    assert target.read_bytes() == bytes(page.svg()) and os.listdir(tmp_path) == ["page.svg"]
    with pytest.raises(ValueError):
        page.save(tmp_path / "page.txt")
    with pytest.raises(ValueError):
        page.save(tmp_path / "page.png", format="svg")
    page.save(tmp_path / "page", format="wmf")
    assert (tmp_path / "page").read_bytes() == bytes(page.wmf())


@pytest.mark.parametrize("call", [
    lambda p: p.png(dpi=601), lambda p: p.png(target="printer", dpi=1201), lambda p: p.pdf(dpi=23),
    lambda p: p.png(lines="dashed"), lambda p: p.render("pdf", selection=(1, 2, 3, 4)),
    lambda p: p.svg(selection=(0, 0, 600, 10)), lambda p: p.wmf(selection=(1, 2, 3)),
    lambda p: p.svg(selection=(0, 0, float("nan"), 1)), lambda p: p.render("jpg"), lambda p: p.pdf(dpi=300.5),
])
def test_bad_options_are_value_errors(call):
    with pytest.raises(ValueError):
        call(karvo.Page(A=karvo.Slot(karvo.Format(), grid())))


def test_a_page_names_a_slot():
    blank = karvo.Page(B=None)
    for kind in ("png", "pdf", "wmf", "svg"):
        with pytest.raises(ValueError, match="no slot"):
            blank.render(kind)
    frame = karvo.Page(F=karvo.Slot(karvo.Format()))
    assert bytes(frame.png()) != bytes(karvo.Page(F=karvo.Slot(karvo.Format(), grid())).png())


def test_pdf_is_karvo_renders_byte_for_byte_and_leaves_pythons_zlib(tmp_path):
    import zlib

    before = zlib.compress(b"karvo " * 1000)
    page = numpy_page()
    first = bytes(page.pdf())
    assert bytes(page.pdf()) == first
    if karvo._karvo.program_zlib():
        page.save(tmp_path / "p.pdf")
        assert (tmp_path / "p.pdf").read_bytes() == first
    # The interpreter's own zlib deflates as before, at its own default level.
    assert zlib.compress(b"karvo " * 1000) == before and before[:2] == b"x\x9c"


def test_notebook_shows_the_page():
    page = numpy_page()
    assert page._repr_png_()[:8] == b"\x89PNG\r\n\x1a\n"
    assert page._repr_png_() == bytes(page.png())
    assert page._repr_svg_().lstrip().startswith("<?xml")
    assert page.svg()._repr_svg_() == page._repr_svg_() and page.svg()._repr_png_() is None


def heavy_page():
    x = np.linspace(0, 30, 700)
    heights = np.sin(x[None, :]) * np.cos(x[:, None])
    slot = karvo.Slot(karvo.Format(IPL=2, ZND=2), heights)
    return karvo.Page(**{k: slot for k in karvo.SLOTS})


def test_drawing_lets_other_threads_run():
    page = heavy_page()
    counts = [0]
    done = threading.Event()

    def count():
        while not done.is_set():
            counts[0] += 1

    start = time.monotonic()
    page.png()
    alone = time.monotonic() - start
    worker = threading.Thread(target=count)
    worker.start()
    try:
        page.png()
    finally:
        done.set()
        worker.join()
    # A drawing that held the GIL would leave the counter a few switches' worth.
    assert counts[0] > 1000 * alone


def test_ctrl_c_stops_a_page_between_graphs(tmp_path):
    page = heavy_page()
    start = time.monotonic()
    page.png()
    whole = time.monotonic() - start
    timer = threading.Timer(whole / 6, lambda: os.kill(os.getpid(), signal.SIGINT))
    target = tmp_path / "page.png"
    start = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        page.save(target)
        time.sleep(10)  # not reached when the drawing stopped
    assert time.monotonic() - start < whole * 0.9 + 1
    assert os.listdir(tmp_path) == []
    # The next page is drawn as ever.
    assert len(page.png(dpi=24)) > 0


def render_kind(kind):
    """The heavy page drawn as `kind`, in a worker process of multiprocessing."""
    return bytes(heavy_page().render(kind))


def test_children_of_fork_draw_the_parents_pages():
    kinds = ["png", "pdf", "svg", "png"]
    # Drawn here first, so that the child is forked from a process whose helper threads ran.
    expected = {kind: bytes(heavy_page().render(kind)) for kind in set(kinds)}
    with multiprocessing.get_context("fork").Pool(2) as pool:
        # A child that inherited the parent's threads as if they were there would wait for them
        # for ever, or fail at its end.
        pages = pool.map_async(render_kind, kinds).get(timeout=240)
    for kind, page in zip(kinds, pages):
        assert same_pdf(page, expected[kind]) if kind == "pdf" else page == expected[kind], kind
