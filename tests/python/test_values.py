# SPDX-License-Identifier: MIT
# Formats and grids of the Python module: format files read and written exactly, the values by
# their names, and the program's errors as exceptions with its texts.
import os
import pickle

import numpy as np
import pytest

import karvo
from conftest import EXAMPLES

BAD_DATA = "データが不正です。ファイルを見直して下さい。描画を中断します。"
BAD_COUNT = "データ数が不正です。ファイルを見直して下さい。描画を中断します。"


def example_formats():
    return sorted(f for f in os.listdir(EXAMPLES) if f.endswith(".dat") and not f.endswith("_z.dat"))


@pytest.mark.parametrize("name", example_formats())
def test_format_read_and_written_is_the_same_file(tmp_path, name):
    fmt = karvo.Format.read(os.path.join(EXAMPLES, name))
    fmt.write(tmp_path / name)
    assert (tmp_path / name).read_bytes() == open(os.path.join(EXAMPLES, name), "rb").read()
    assert karvo.Format.read(tmp_path / name) == fmt


def test_values_by_name():
    fmt = karvo.Format.read(os.path.join(EXAMPLES, "2_saddle.dat"))
    v = fmt.values()
    assert list(v) == ["Lx", "Ly", "Lz", "OffX", "OffY", "CmtSize", "FNT", "FXD", "FYD", "LWD", "IPL",
                       "LDR", "XNumSize", "XND", "XMN", "XMX", "YNumSize", "YND", "YMN", "YMX", "ZNumSize",
                       "ZND", "ZMN", "ZMX", "XLabSize", "XLabel", "YLabSize", "YLabel", "ZLabSize", "ZLabel"]
    assert (fmt.Lx, fmt.FNT, fmt.FXD, fmt.FYD, fmt.IPL, fmt.LDR, fmt.XMN, fmt.ZND, fmt.ZLabel) == (
        45, 1, 20, 35, 2, 2, -1, 2, "z")
    assert isinstance(fmt.FNT, int) and isinstance(fmt.CmtSize, float) and fmt.CmtSize == 3.5
    with pytest.raises(AttributeError):
        fmt.FXE
    with pytest.raises(AttributeError):
        fmt.FXE = 1


def test_set_values_rewrite_their_lines_only(tmp_path):
    path = os.path.join(EXAMPLES, "1_hill.dat")
    original = open(path, "rb").read().split(b"\r\n")
    fmt = karvo.Format.read(path)
    fmt.FXD = 42.5
    fmt.ZLabel = "深さ, m"
    fmt.XMN = 0.1
    lines = fmt.to_bytes().split(b"\r\n")
    changed = [i + 1 for i, (a, b) in enumerate(zip(original, lines)) if a != b]
    assert changed == [6, 9, 20]
    assert lines[5] == b"42.5, 20, 1, 3, 1"
    assert lines[8] == b"3.5, 0, 0.1, 20"
    assert lines[19] == '4, "深さ, m"'.encode("utf-8")
    again = karvo.Format.from_bytes(fmt.to_bytes())
    assert (again.FXD, again.ZLabel, again.XMN) == (42.5, "深さ, m", np.float32(0.1))
    # A copy with other values leaves the first as it was.
    other = fmt.copy(FYD=10)
    assert other.FYD == 10 and fmt.FYD == 20 and other.FXD == 42.5


def test_cp932_format_stays_cp932(tmp_path):
    text = karvo.Format(XLabel="温度", ZLabel="高さ").to_bytes().decode("utf-8")
    cp932 = text.replace("KARVO format", "KARVO 書式").encode("cp932")
    fmt = karvo.Format.from_bytes(cp932)
    assert fmt.XLabel == "温度" and fmt.to_bytes() == cp932
    fmt.YLabel = "奥行き"
    assert fmt.to_bytes().split(b"\r\n")[17] == '4, "奥行き"'.encode("cp932")


# (what is set, value): every one a FormatError naming the value's line and key.
BAD_VALUES = [("FXD", "30"), ("FNT", 1.5), ("LWD", 40000), ("Lx", float("nan")), ("Ly", 1e39),
              ("XLabel", 'a "quoted" label'), ("YLabel", "two\nlines"), ("ZLabel", 3), ("IPL", True)]


@pytest.mark.parametrize("name,value", BAD_VALUES)
def test_values_a_field_cannot_hold(name, value):
    fmt = karvo.Format()
    with pytest.raises(karvo.FormatError) as e:
        setattr(fmt, name, value)
    assert f" 行目の {name} が読めません。" in e.value.text and e.value.detail
    assert fmt == karvo.Format()


# (the file's lines changed, the program's text)
BAD_FILES = [
    ({}, None),
    ({20: None}, "書式データファイルが 20 行に足りません。ファイルを見直して下さい。描画を中断します。"),
    ({6: "30, abc, 1, 3, 1"}, "書式データファイル 6 行目の FYD が読めません。ファイルを見直して下さい。描画を中断します。"),
    ({13: "3.5, 1, 0"}, "書式データファイル 13 行目の ZMX が読めません。ファイルを見直して下さい。描画を中断します。"),
    ({4: "50 35 25 0 9 3.5 0 trailing words"}, None),
]


@pytest.mark.parametrize("changes,text", BAD_FILES)
def test_format_files_the_program_stops_on(tmp_path, changes, text):
    lines = karvo.Format().to_bytes().decode("utf-8").split("\r\n")[:20]
    for number, line in changes.items():
        lines[number - 1] = line
    path = tmp_path / "f.dat"
    path.write_bytes("\r\n".join(l for l in lines if l is not None).encode("utf-8"))
    if text is None:
        assert karvo.Format.read(path).to_bytes() == path.read_bytes()
        return
    with pytest.raises(karvo.FormatError) as e:
        karvo.Format.read(path)
    assert e.value.text == text and e.value.detail == str(path)
    assert isinstance(e.value, karvo.Error) and isinstance(e.value, ValueError)


def test_missing_format_file(tmp_path):
    with pytest.raises(karvo.FormatError) as e:
        karvo.Slot.from_files(tmp_path / "none.dat")
    assert e.value.text == "書式データファイルを開けません。ファイルを見直して下さい。描画を中断します。"


# (heights, format values, the program's text, a word of the detail)
BAD_GRIDS = [
    (np.array([[1.0, np.nan], [2.0, 3.0]]), {}, BAD_DATA, "[0, 1] is nan"),
    (np.array([[1.0, 2.0], [np.inf, 3.0]]), {}, BAD_DATA, "[1, 0] is inf"),
    (np.array([[1e39, 2.0], [1.0, 3.0]]), {}, BAD_DATA, "single precision"),
    (np.zeros(5), {}, BAD_COUNT, "2-D"),
    (np.zeros((2, 2, 2)), {}, BAD_COUNT, "2-D"),
    (np.zeros((1, 9)), {}, BAD_COUNT, "at least 2"),
    (np.zeros((9, 1)), {}, BAD_COUNT, "at least 2"),
    (np.broadcast_to(np.float32(0), (2, 40000)), {}, BAD_DATA, "32767"),
    (np.zeros((3, 3), dtype=complex), {}, BAD_DATA, "complex"),
    (np.array([["a", "b"], ["c", "d"]]), {}, BAD_DATA, "<U1"),
    ([[1, 2], [3]], {}, BAD_DATA, "2-D array of numbers"),
    (np.full((3, 3), 20.0), {"ZND": 6, "ZMN": 0, "ZMX": 1},
     "Graph Data の値は整数部が (7-ZND) 桁以下にして下さい。描画を中断します。",
     "height 1 of 9 (X index 1, Y index 1) is 20; with ZND = 6 it must lie strictly between -10 and 10"),
    (np.full((3, 3), 2.0), {"ZMN": 0, "ZMX": 0}, "ZMN は ZMX より小さく設定して下さい。描画を中断します。",
     "every one of the 9 heights is 2"),
]


@pytest.mark.parametrize("heights,values,text,detail", BAD_GRIDS, ids=range(len(BAD_GRIDS)))
def test_grids_the_program_cannot_draw(heights, values, text, detail):
    with pytest.raises(karvo.DataError) as e:
        karvo.Slot(karvo.Format(**values), heights)
    assert e.value.text == text
    assert detail in e.value.detail


def test_numeric_files_the_program_stops_on(tmp_path):
    (tmp_path / "f.dat").write_bytes(karvo.Format().to_bytes())
    cases = ((b"2 2 1 2 3", BAD_DATA, "the file ends after 3 of 4 heights"),
             (b"1 5 1 2 3 4 5", BAD_COUNT, "XN = 1 and YN = 5"),
             (b"2 2 1 x 3 4", BAD_DATA, "line 1, value 4 (height 2 of 4)"))
    for content, text, detail in cases:
        (tmp_path / "z.dat").write_bytes(content)
        with pytest.raises(karvo.DataError) as e:
            karvo.Slot.from_files(tmp_path / "f.dat", tmp_path / "z.dat")
        assert e.value.text == text
        assert e.value.detail.startswith(f"{tmp_path / 'z.dat'}: {detail}")
    (tmp_path / "z.dat").write_bytes(b"3 2\r\n1 2 3\r\n4 5 6.5\r\n")
    slot = karvo.Slot.from_files(tmp_path / "f.dat", tmp_path / "z.dat")
    assert slot.heights.tolist() == [[1, 2, 3], [4, 5, 6.5]] and slot.heights.dtype == np.float32


def test_heights_written_read_back_the_same(tmp_path):
    rng = np.random.default_rng(7)
    heights = np.concatenate([rng.normal(0, 1e3, (40, 30)), rng.uniform(-1, 1, (40, 30)) * 1e-30,
                              np.full((2, 30), -0.0)]).astype(np.float32)
    slot = karvo.Slot(karvo.Format(ZND=0), heights)
    slot.write(tmp_path / "f.dat", tmp_path / "z.dat")
    back = karvo.Slot.from_files(tmp_path / "f.dat", tmp_path / "z.dat").heights
    assert back.tobytes() == heights.tobytes()


def test_pages_pickle_for_other_processes():
    x = np.linspace(0, 1, 8)
    slot = karvo.Slot(karvo.Format(FXD=12.5, XLabel="ｘ軸"), np.outer(x, x), comments=["one", "two"])
    page = karvo.Page(B=slot, F=slot)
    again = pickle.loads(pickle.dumps(page))
    assert bytes(again.svg()) == bytes(page.svg())
    assert again["B"].format == slot.format and not again["B"].heights.flags.writeable
    error = pickle.loads(pickle.dumps(karvo.DataError("text", "detail", "title")))
    assert (error.text, error.detail, error.title) == ("text", "detail", "title")


def test_help_tells_enough_for_a_first_page(tmp_path, monkeypatch):
    # The example of the module's own help, run as it stands.
    doc = karvo.__doc__
    start = doc.index("    import numpy")
    code = doc[start:doc.index("\n\nIn a notebook", start)]
    monkeypatch.chdir(tmp_path)
    namespace = {}
    exec("\n".join(line[4:] for line in code.splitlines()), namespace)
    assert (tmp_path / "page.png").read_bytes() == bytes(namespace["png"])
    assert namespace["png"].messages == []


def test_stubs_name_what_the_module_has():
    import ast

    stub = ast.parse(open(os.path.join(os.path.dirname(karvo.__file__), "__init__.pyi"), encoding="utf-8").read())
    names = {n.name for n in stub.body if isinstance(n, (ast.ClassDef, ast.FunctionDef))}
    names |= {t.target.id for t in stub.body if isinstance(t, ast.AnnAssign) and not t.target.id.startswith("_")}
    assert names == set(karvo.__all__)
    fmt_stub = next(n for n in stub.body if isinstance(n, ast.ClassDef) and n.name == "Format")
    fields = [n.target.id for n in fmt_stub.body if isinstance(n, ast.AnnAssign)]
    assert fields == list(karvo.Format().values())
