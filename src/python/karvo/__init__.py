# SPDX-License-Identifier: MIT
"""KARVO from Python: pages of 3-D graphs drawn from NumPy grids, by karvo-render's own engine.

A page holds up to six graphs, in slots A to F (A top left, B top right, then C, D and E, F).
Each graph is a Slot: a Format (how the graph looks: the values of a format data file), a 2-D
NumPy array of heights, and optional comment lines written under the graph. A first page::

    import numpy as np
    import karvo

    x = np.linspace(-2, 2, 21)
    heights = np.exp(-(x[None, :] ** 2 + x[:, None] ** 2))   # heights[j, i]: X index i, Y index j
    fmt = karvo.Format(FXD=30, FYD=20, ZND=1, XLabel="x", YLabel="y", ZLabel="z")
    page = karvo.Page(A=karvo.Slot(fmt, heights, comments=["A Gaussian hill."]))
    page.save("page.png")          # or .pdf, .wmf, .svg: the kind follows the extension
    png = page.png()               # the same bytes, in memory (svg(), pdf(), wmf() likewise)
    png.messages                   # what the drawing run said: [Message(title, text, detail)]

In a notebook a Page shows itself (as PNG and SVG). The bytes are those that karvo-render writes
for the same files and options: Slot.write() writes the three files, Slot.from_files() reads
them, Format.read() and Format.write() read and write a format data file exactly.

Options of every drawing (png, pdf, wmf, svg, save):

    lines        'painted' (the program's drawing) or 'visible' (only the visible pieces of
                 the mesh lines: the same look, far smaller vector pages); by default
                 visible for pdf and svg, painted for png and wmf, as karvo-render draws
    screen_dpi   the screen's resolution, 24 to 600 (96)
    printer_dpi  the printer's resolution, 24 to 2400 (600); pdf and png(target='printer')
    dpi          the resolution of the page drawn: screen_dpi for png, wmf and svg,
                 printer_dpi for pdf and png(target='printer')
    selection    (x1, y1, x2, y2), a rectangle in page millimetres: a wmf or svg records
                 only its window, a png is the page picture cut to it; a pdf is always the
                 whole printed page. Without one, or one without area, the whole page.

Errors are exceptions of karvo.Error: FormatError (a format the program cannot read),
DataError (heights it cannot draw), OutputError (a page that cannot be written); each carries
the program's own text (.text), and .detail tells where. Checks that the program corrects
(FXD out of range, say) are not errors: the page is drawn with the corrected value, and the
screen target's drawings (png) list the program's messages.

Drawing releases the GIL and takes one page at a time per process; Ctrl-C stops a page between
two graphs. For many pages, run processes side by side (see examples/sweep.py: a Dask sweep).
"""

from __future__ import annotations

import math
import numbers
import os
from typing import Iterable, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _karvo

__all__ = [
    "Format",
    "Slot",
    "Page",
    "Output",
    "Message",
    "Error",
    "FormatError",
    "DataError",
    "OutputError",
    "SLOTS",
]

#: The letters of the six slots, in the order the drawing run draws them.
SLOTS = ("A", "B", "C", "D", "E", "F")

# (line, ((name, kind), ...)) for the eight value lines; kind 'f' float, 'i' integer, 's' text.
_LAYOUT = tuple(_karvo.format_layout())
_FIELDS = {name: (line, kind) for line, fields in _LAYOUT for name, kind in fields}
_FIELD_NAMES = tuple(name for _, fields in _LAYOUT for name, _ in fields)


class Error(Exception):
    """A page, format or grid that the program cannot draw or write.

    ``text`` is the program's own text (the text of its message box, or the reason a page
    file was not written), ``title`` the box's title where it has one, ``detail`` where the
    fault lies (a file, an array's shape or index). ``str()`` gives the text, then the detail.
    """

    def __init__(self, text: str, detail: str = "", title: str = "") -> None:
        super().__init__(text if not detail else f"{text}\n{detail}")
        self.text = text
        self.detail = detail
        self.title = title

    def __reduce__(self):
        return (type(self), (self.text, self.detail, self.title))


class FormatError(Error, ValueError):
    """A format data file that the program stops on (unreadable, short, a value it cannot
    read), or a value that a format field cannot hold."""


class DataError(Error, ValueError):
    """Heights that the program cannot draw: not a 2-D grid of real numbers of at least 2 × 2
    and at most 32767 × 32767, NaN or infinite values, or a grid that the format's checks stop
    (a height beyond the digits of ZND, all heights equal with an automatic Z range)."""


class OutputError(Error, OSError):
    """A page that could not be drawn or written; a file that was there is left as it was."""


class Message(NamedTuple):
    """One message of a drawing run, as the program shows it: its box's title and text, and a
    detail (the file it is about, or the slot a silent target did not draw)."""

    title: str
    text: str
    detail: str = ""


def _check_name(name: str) -> None:
    if name not in _FIELDS:
        raise AttributeError(f"a format has no value {name!r}; its values are {', '.join(_FIELD_NAMES)}")


def _field_value(name: str, value):
    """The value as the field holds it: a float in single precision, a 16-bit integer, a label."""
    line, kind = _FIELDS[name]
    bad = _karvo_bad_value(line, name)
    if kind == "s":
        if not isinstance(value, str):
            raise FormatError(bad, f"{name} is a text, not {type(value).__name__}")
        if '"' in value or "\r" in value or "\n" in value:
            raise FormatError(bad, f"{name} cannot hold a double quote or a line break")
        return value
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise FormatError(bad, f"{name} is a number, not {type(value).__name__}")
    if kind == "i":
        if not float(value).is_integer() or not -32768 <= value <= 32767:
            raise FormatError(bad, f"{name} is a whole number from -32768 to 32767, not {value!r}")
        return int(value)
    with np.errstate(over="ignore"):
        single = float(np.float32(value)) if math.isfinite(value) else math.inf
    if not math.isfinite(single):
        raise FormatError(bad, f"{name} must be a finite number within single precision, not {value!r}")
    return single


def _karvo_bad_value(line: int, name: str) -> str:
    # The program's text for a value it cannot read, as its reader says it.
    return f"書式データファイル {line} 行目の {name} が読めません。ファイルを見直して下さい。描画を中断します。"


def _split_lines(data: bytes):
    """The lines of a file with their ends (CR LF, LF, CR or none), as [content, end] pairs."""
    lines = []
    at = 0
    n = len(data)
    while at < n:
        cr = data.find(b"\r", at)
        lf = data.find(b"\n", at)
        ends = [e for e in (cr, lf) if e >= 0]
        if not ends:
            lines.append([data[at:], b""])
            break
        end = min(ends)
        width = 2 if data[end:end + 2] == b"\r\n" else 1
        lines.append([data[at:end], data[end:end + width]])
        at = end + width
    return lines


_TEMPLATE = """KARVO format data file
Lines 1-3, 5, 7, 8, 10, 12, 14, 15, 17 and 19 are free text; the others hold the values.
Lx, Ly, Lz, OffX, OffY, CmtSize, FNT
50, 35, 25, 0, 9, 3.5, 0
FXD, FYD, LWD, IPL, LDR
30, 20, 1, 3, 1
X axis numbers: XNumSize, XND, XMN, XMX
(size, decimals, first value, last value)
3.5, 0, 0, 20
Y axis numbers: YNumSize, YND, YMN, YMX
3.5, 0, 0, 20
Z axis numbers: ZNumSize, ZND, ZMN, ZMX (ZMN = ZMX: the range of the heights)
3.5, 1, 0, 0
Axis labels
XLabSize, XLabel
4, "X"
YLabSize, YLabel
4, "Y"
ZLabSize, ZLabel
4, "Z"
""".replace("\n", "\r\n").encode("utf-8")


class Format:
    """The values of one format data file, by their names, with the file's free lines.

    ``Format.read(path)`` reads a file and ``fmt.write(path)`` writes it: a file read and
    written again is the same file, byte for byte. ``Format(**values)`` starts from a plain
    format (a 50 × 35 × 25 mm graph, FXD 30, FYD 20, automatic Z range) with the values
    given; ``fmt.copy(**values)`` is a copy with other values. A value line whose value is
    set is written anew, its values separated by ", " (labels in double quotes).

    The values: Lx, Ly, Lz, OffX, OffY (mm), CmtSize, FNT; FXD, FYD (degrees), LWD, IPL, LDR;
    XNumSize, XND, XMN, XMX; YNumSize, YND, YMN, YMX; ZNumSize, ZND, ZMN, ZMX;
    XLabSize, XLabel; YLabSize, YLabel; ZLabSize, ZLabel. Numbers are held as the program
    holds them (single precision, 16-bit integers). ``check()`` gives the messages of the
    program's checks; the drawing corrects those values as the program does.
    """

    __slots__ = ("_lines", "_values", "_changed", "_utf8")

    def __init__(self, **values) -> None:
        self._load(_TEMPLATE, "a new format")
        for name, value in values.items():
            setattr(self, name, value)

    def _load(self, data: bytes, where: str) -> None:
        values, utf8, fatal = _karvo.parse_format(bytes(data))
        if fatal is not None:
            raise FormatError(fatal, where)
        object.__setattr__(self, "_lines", _split_lines(bytes(data)))
        object.__setattr__(self, "_values", dict(values))
        object.__setattr__(self, "_changed", set())
        object.__setattr__(self, "_utf8", utf8)

    @classmethod
    def from_bytes(cls, data: bytes, where: str = "") -> "Format":
        """The format of a file's bytes; FormatError when the program stops reading it."""
        fmt = cls.__new__(cls)
        fmt._load(data, where)
        return fmt

    @classmethod
    def read(cls, path: Union[str, os.PathLike]) -> "Format":
        """The format data file at ``path``; FormatError when the program cannot read it
        (missing, unreadable, shorter than 20 lines, a value it cannot read)."""
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            raise FormatError(
                "書式データファイルを開けません。ファイルを見直して下さい。描画を中断します。",
                f"{os.fspath(path)}: {e.strerror}",
            ) from e
        return cls.from_bytes(data, os.fspath(path))

    def to_bytes(self) -> bytes:
        """The file's bytes: those read, with the value lines whose values were set written anew."""
        lines = [list(pair) for pair in self._lines]
        for number in sorted(self._changed):
            fields = next(f for line, f in _LAYOUT if line == number)
            texts = []
            for name, kind in fields:
                v = self._values[name]
                if kind == "s":
                    texts.append(f'"{v}"')
                else:
                    texts.append(str(v) if kind == "i" else _karvo.single_text(v))
            text = ", ".join(texts)
            # The file keeps its encoding: UTF-8, or CP932 as written on Windows.
            lines[number - 1][0] = text.encode("utf-8") if self._utf8 else _karvo.encode_cp932(text)
        return b"".join(content + end for content, end in lines)

    def write(self, path: Union[str, os.PathLike]) -> None:
        """Writes the file to ``path``, beside it first and in its place only when complete."""
        _write_file(path, self.to_bytes())

    def copy(self, **values) -> "Format":
        """A copy, with ``values`` set."""
        fmt = Format.from_bytes(self.to_bytes())
        for name, value in values.items():
            setattr(fmt, name, value)
        return fmt

    def check(self) -> list:
        """The texts of the program's checks of these values, in order; none when every value
        is one the program draws as it is."""
        ok, messages, fatal = _karvo.check_format(self.to_bytes())
        return list(messages)

    def values(self) -> dict:
        """Every value by its name, in file order."""
        return {name: self._values[name] for name in _FIELD_NAMES}

    def __getattr__(self, name: str):
        if name.startswith("_"):
            raise AttributeError(name)
        _check_name(name)
        return self._values[name]

    def __setattr__(self, name: str, value) -> None:
        _check_name(name)
        self._values[name] = _field_value(name, value)
        self._changed.add(_FIELDS[name][0])

    def __dir__(self):
        return list(super().__dir__()) + list(_FIELD_NAMES)

    def __eq__(self, other) -> bool:
        return isinstance(other, Format) and self.to_bytes() == other.to_bytes()

    def __repr__(self) -> str:
        return "Format(" + ", ".join(f"{k}={v!r}" for k, v in self.values().items()) + ")"

    def __getstate__(self):
        return self.to_bytes()

    def __setstate__(self, data) -> None:
        self._load(data, "")


def _write_file(path, data: bytes) -> None:
    path = os.fspath(path)
    folder = os.path.dirname(os.path.abspath(path))
    import tempfile

    fd, temp = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(path) + ".")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temp, 0o666 & ~_umask())
        os.replace(temp, path)
    except BaseException:
        try:
            os.unlink(temp)
        except OSError:
            pass
        raise


def _umask() -> int:
    mask = os.umask(0)
    os.umask(mask)
    return mask


def _heights_array(heights) -> np.ndarray:
    """The heights as the drawing takes them: a C-ordered float32 copy, checked for what no
    numeric data file could hold."""
    bad = "データが不正です。ファイルを見直して下さい。描画を中断します。"
    count = "データ数が不正です。ファイルを見直して下さい。描画を中断します。"
    try:
        a = np.asarray(heights)
    except Exception as e:
        raise DataError(bad, f"heights must be a 2-D array of numbers: {e}") from e
    if a.dtype.kind not in "fiu":
        raise DataError(bad, f"heights must be real numbers (a float or integer dtype), not {a.dtype}")
    if a.ndim != 2:
        raise DataError(count, f"heights must be a 2-D array (Y rows of X values), not of shape {a.shape}")
    rows, columns = a.shape
    if rows < 2 or columns < 2:
        raise DataError(count, f"heights need at least 2 X and 2 Y values, not shape {a.shape}")
    if rows > 32767 or columns > 32767:
        raise DataError(bad, f"heights hold at most 32767 X and 32767 Y values, not shape {a.shape}")
    with np.errstate(over="ignore", invalid="ignore"):
        single = np.ascontiguousarray(a, dtype=np.float32)
    finite = np.isfinite(single)
    if not finite.all():
        j, i = np.argwhere(~finite)[0]
        raise DataError(bad, f"heights[{j}, {i}] is {float(a[j, i])!r}: every height must be a finite number within single precision")
    if single is a or not single.flags.owndata:
        single = single.copy()
    single.setflags(write=False)
    return single


def _comment_bytes(comments) -> Optional[bytes]:
    if comments is None:
        return None
    if isinstance(comments, bytes):
        return comments
    if isinstance(comments, str):
        return comments.encode("utf-8")
    lines = list(comments)
    if not all(isinstance(line, str) for line in lines):
        raise TypeError("comments are a text, a sequence of lines (str) or bytes")
    return "".join(line + "\r\n" for line in lines).encode("utf-8")


class Slot:
    """One graph: a Format, its heights and its comment lines.

    ``heights`` is a 2-D array (any float or integer dtype, C or Fortran order):
    ``heights[j, i]`` is the height at X index i and Y index j, as a numeric data file lists
    them with X running fastest; None draws the frame alone. It is kept as a read-only copy
    in single precision, the precision of the program. ``comments`` is a text, a sequence of
    lines, or the bytes of a comment data file.

    DataError when the heights cannot be drawn, with the program's text: NaN or infinite
    values, fewer than 2 × 2 or more than 32767 × 32767 values, a height beyond the digits
    of ZND, all heights equal with an automatic Z range (ZMN = ZMX).
    """

    __slots__ = ("format", "heights", "comments", "files")

    def __init__(self, format: Format, heights=None, comments: Union[None, str, bytes, Sequence[str]] = None) -> None:
        if not isinstance(format, Format):
            raise TypeError(f"a slot's format is a karvo.Format, not {type(format).__name__}")
        self.format = format
        self.heights = None if heights is None else _heights_array(heights)
        self.comments = _comment_bytes(comments)
        # The files the slot was read from, which the drawing's messages name ("" for none).
        self.files = ("", "", "")
        if self.heights is not None:
            self._check_heights(self.heights)

    def _check_heights(self, heights: np.ndarray) -> None:
        fmt = _checked(self.format)
        stop, detail = _karvo.check_heights(heights, fmt["ZND"], fmt["ZMN"] == fmt["ZMX"])
        if stop:
            raise DataError(stop, detail)

    @classmethod
    def from_files(cls, format: Union[str, os.PathLike], numeric: Union[None, str, os.PathLike] = None,
                   comment: Union[None, str, os.PathLike] = None) -> "Slot":
        """The slot of a format data file, a numeric data file and a comment data file, as
        karvo-render takes them (the numeric and comment files are optional). FormatError or
        DataError, with the program's text, when it would stop the graph."""
        fmt = Format.read(format)
        slot = cls(fmt)
        if numeric is not None:
            path = os.fspath(numeric)
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except OSError as e:
                raise DataError("データが不正です。ファイルを見直して下さい。描画を中断します。",
                                f"{path}: {e.strerror}") from e
            checked = _checked(fmt)
            heights, stop, detail = _karvo.read_numeric(data, checked["ZND"], checked["ZMN"] == checked["ZMX"])
            if stop:
                raise DataError(stop, f"{path}: {detail}" if detail else path)
            heights.setflags(write=False)
            slot.heights = heights
        if comment is not None:
            path = os.fspath(comment)
            try:
                with open(path, "rb") as f:
                    slot.comments = f.read()
            except OSError as e:
                raise DataError(
                    "コメントデータファイルを開けません。ファイルを見直して下さい。コメントを描かずに描画を継続します。",
                    f"{path}: {e.strerror}") from e
        slot.files = tuple("" if f is None else os.fspath(f) for f in (format, numeric, comment))
        return slot

    def write(self, format: Union[str, os.PathLike], numeric: Union[None, str, os.PathLike] = None,
              comment: Union[None, str, os.PathLike] = None) -> None:
        """Writes the slot's files, which karvo-render draws as this slot: the format data
        file, the numeric data file (each height written so that it reads back the same) and
        the comment data file, each of those named."""
        self.format.write(format)
        if numeric is not None:
            if self.heights is None:
                raise ValueError("this slot has no heights to write")
            _write_file(numeric, _karvo.numeric_text(self.heights))
        if comment is not None:
            _write_file(comment, self.comments or b"")

    def __repr__(self) -> str:
        shape = None if self.heights is None else self.heights.shape
        comments = "no comments" if not self.comments else f"{len(self.comments)} bytes of comments"
        return f"Slot(heights of shape {shape}, {comments})"

    def __getstate__(self):
        return (self.format, self.heights, self.comments, self.files)

    def __setstate__(self, state) -> None:
        self.format, self.heights, self.comments, self.files = state
        if self.heights is not None:
            self.heights.setflags(write=False)


def _checked(fmt: Format) -> dict:
    """ZND, ZMN and ZMX as the program's checks leave them, for the heights' checks."""
    v = fmt.values()
    znd, zmn, zmx = v["ZND"], v["ZMN"], v["ZMX"]
    if znd < 0 or znd > 6:
        znd = 0
    if not zmn <= zmx:
        zmn = zmx
    if zmx > zmn:
        limit = float(np.float32(10.0 ** (7 - znd)))
        if not -limit < zmn < limit:
            zmn = zmx
        if not -limit < zmx < limit:
            zmx = zmn
    return {"ZND": znd, "ZMN": zmn, "ZMX": zmx}


class Output(bytes):
    """The bytes of a page (PNG, PDF, WMF or SVG), with the drawing run's messages."""

    messages: list
    kind: str

    def __new__(cls, data: bytes, kind: str, messages) -> "Output":
        out = super().__new__(cls, data)
        out.kind = kind
        out.messages = [Message(*m) for m in messages]
        return out

    def __reduce__(self):
        return (Output, (bytes(self), self.kind, [tuple(m) for m in self.messages]))

    def _repr_png_(self):
        return bytes(self) if self.kind == "png" else None

    def _repr_svg_(self):
        return bytes(self).decode("utf-8") if self.kind == "svg" else None


_KINDS = ("png", "pdf", "wmf", "svg")


class Page:
    """A page of up to six graphs: ``Page(A=slot, B=slot, ...)``; a slot not given stays empty.

    ``page["A"]`` and ``page["A"] = slot`` get and set a slot. Draw it with png(), pdf(),
    wmf() and svg() (bytes, with the messages on them) or save(path); the options are the
    module's (help(karvo)).
    """

    def __init__(self, A: Optional[Slot] = None, B: Optional[Slot] = None, C: Optional[Slot] = None,
                 D: Optional[Slot] = None, E: Optional[Slot] = None, F: Optional[Slot] = None) -> None:
        self._slots = {}
        for letter, slot in zip(SLOTS, (A, B, C, D, E, F)):
            self[letter] = slot

    def __getitem__(self, letter: str) -> Optional[Slot]:
        if letter not in SLOTS:
            raise KeyError(f"slots are A to F, not {letter!r}")
        return self._slots.get(letter)

    def __setitem__(self, letter: str, slot: Optional[Slot]) -> None:
        if letter not in SLOTS:
            raise KeyError(f"slots are A to F, not {letter!r}")
        if slot is not None and not isinstance(slot, Slot):
            raise TypeError(f"slot {letter} is a karvo.Slot or None, not {type(slot).__name__}")
        self._slots[letter] = slot

    def _engine_slots(self):
        out = []
        for letter in SLOTS:
            slot = self._slots.get(letter)
            out.append(None if slot is None else
                       (slot.format.to_bytes(), slot.heights, slot.comments, tuple(slot.files)))
        return out

    def _draw(self, path: str, kind: str, target: str = "screen", lines: Optional[str] = None,
              dpi: Optional[int] = None, screen_dpi: Optional[int] = None,
              printer_dpi: Optional[int] = None, selection=None):
        if kind not in _KINDS:
            raise ValueError(f"the kind of page is png, pdf, wmf or svg, not {kind!r}")
        if target not in ("screen", "printer"):
            raise ValueError(f"target is 'screen' or 'printer', not {target!r}")
        printer = kind == "pdf" or target == "printer"
        if target == "printer" and kind != "png":
            raise ValueError("target='printer' is for png; a pdf is always the printer's")
        if dpi is not None:
            if printer:
                if printer_dpi is not None and printer_dpi != dpi:
                    raise ValueError("dpi and printer_dpi disagree")
                printer_dpi = dpi
            else:
                if screen_dpi is not None and screen_dpi != dpi:
                    raise ValueError("dpi and screen_dpi disagree")
                screen_dpi = dpi
        if not any(self._slots.values()):
            raise ValueError("no slot: a page names at least one, such as Page(A=slot)")
        if selection is None:
            box = None
        else:
            box = tuple(float(v) for v in selection)
            if len(box) != 4 or not all(math.isfinite(v) for v in box):
                raise ValueError("a selection is four finite numbers (x1, y1, x2, y2) in millimetres")
        for name, value in (("dpi", screen_dpi), ("printer_dpi", printer_dpi)):
            if value is not None and (isinstance(value, bool) or not isinstance(value, numbers.Integral)):
                raise ValueError(f"{name} is a whole number, not {value!r}")
        return _karvo.draw(self._engine_slots(), path, kind, target == "printer" and kind == "png",
                           96 if screen_dpi is None else int(screen_dpi),
                           600 if printer_dpi is None else int(printer_dpi), lines or "", box)

    def render(self, kind: str, **options) -> Output:
        """The page as ``kind`` ('png', 'pdf', 'wmf' or 'svg'): the bytes karvo-render writes."""
        data, messages, error = self._draw("", kind, **options)
        if error is not None:
            raise OutputError(error, f"the {kind} page")
        return Output(data, kind, messages)

    def png(self, *, target: str = "screen", lines: Optional[str] = None, selection=None,
            dpi: Optional[int] = None, screen_dpi: Optional[int] = None,
            printer_dpi: Optional[int] = None) -> Output:
        """The page picture: the screen's (target='screen', at screen_dpi), or the printed
        page's (target='printer', at printer_dpi up to 1200); cut to a selection when given."""
        return self.render("png", target=target, lines=lines, selection=selection, dpi=dpi,
                           screen_dpi=screen_dpi, printer_dpi=printer_dpi)

    def pdf(self, *, lines: Optional[str] = None, dpi: Optional[int] = None,
            screen_dpi: Optional[int] = None, printer_dpi: Optional[int] = None) -> Output:
        """The printed page as a PDF, at printer_dpi (600)."""
        return self.render("pdf", lines=lines, dpi=dpi, screen_dpi=screen_dpi, printer_dpi=printer_dpi)

    def wmf(self, *, lines: Optional[str] = None, selection=None, dpi: Optional[int] = None,
            screen_dpi: Optional[int] = None) -> Output:
        """The metafile (a placeable Windows Metafile) of the page or of a selection."""
        return self.render("wmf", lines=lines, selection=selection, dpi=dpi, screen_dpi=screen_dpi)

    def svg(self, *, lines: Optional[str] = None, selection=None, dpi: Optional[int] = None,
            screen_dpi: Optional[int] = None) -> Output:
        """The same metafile recording as SVG."""
        return self.render("svg", lines=lines, selection=selection, dpi=dpi, screen_dpi=screen_dpi)

    def save(self, path: Union[str, os.PathLike], *, format: Optional[str] = None, **options) -> list:
        """Draws the page into the file ``path``, whose extension (or ``format``) chooses the
        kind, as karvo-render -o does: written beside it and in its place only when complete.
        Returns the drawing run's messages; OutputError when the file cannot be written."""
        path = os.fspath(path)
        ext = os.path.splitext(path)[1][1:].lower()
        named = ext if ext in _KINDS else None
        if format is not None and named is not None and format != named:
            raise ValueError(f"format {format!r} does not agree with the extension of {path}")
        kind = format or named
        if kind is None:
            raise ValueError(f"the file's extension must be .png, .pdf, .wmf or .svg (or give format=): {path}")
        _, messages, error = self._draw(path, kind, **options)
        if error is not None:
            raise OutputError(error, path)
        return [Message(*m) for m in messages]

    def _repr_png_(self):
        return bytes(self.png())

    def _repr_svg_(self):
        return self.svg().decode("utf-8")

    def __repr__(self) -> str:
        used = [k for k in SLOTS if self._slots.get(k) is not None]
        return f"Page({', '.join(used) or 'no slots'})"
