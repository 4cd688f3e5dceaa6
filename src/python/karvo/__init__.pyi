# SPDX-License-Identifier: MIT
# Type stubs of the Python module karvo: pages of 3-D graphs drawn by karvo-render's engine.
import os
from typing import Iterable, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, os.PathLike[str]]
_Comments = Union[None, str, bytes, Sequence[str]]
_Selection = Optional[Tuple[float, float, float, float]]

SLOTS: Tuple[str, str, str, str, str, str]

class Error(Exception):
    text: str
    detail: str
    title: str
    def __init__(self, text: str, detail: str = ..., title: str = ...) -> None: ...

class FormatError(Error, ValueError): ...
class DataError(Error, ValueError): ...
class OutputError(Error, OSError): ...

class Message(NamedTuple):
    title: str
    text: str
    detail: str = ...

class Format:
    Lx: float
    Ly: float
    Lz: float
    OffX: float
    OffY: float
    CmtSize: float
    FNT: int
    FXD: float
    FYD: float
    LWD: int
    IPL: int
    LDR: int
    XNumSize: float
    XND: int
    XMN: float
    XMX: float
    YNumSize: float
    YND: int
    YMN: float
    YMX: float
    ZNumSize: float
    ZND: int
    ZMN: float
    ZMX: float
    XLabSize: float
    XLabel: str
    YLabSize: float
    YLabel: str
    ZLabSize: float
    ZLabel: str
    def __init__(self, **values: Union[float, int, str]) -> None: ...
    @classmethod
    def read(cls, path: _Path) -> Format: ...
    @classmethod
    def from_bytes(cls, data: bytes, where: str = ...) -> Format: ...
    def to_bytes(self) -> bytes: ...
    def write(self, path: _Path) -> None: ...
    def copy(self, **values: Union[float, int, str]) -> Format: ...
    def check(self) -> list[str]: ...
    def values(self) -> dict[str, Union[float, int, str]]: ...

class Slot:
    format: Format
    heights: Optional[npt.NDArray[np.float32]]
    comments: Optional[bytes]
    files: Tuple[str, str, str]
    def __init__(
        self, format: Format, heights: Optional[npt.ArrayLike] = ..., comments: _Comments = ...
    ) -> None: ...
    @classmethod
    def from_files(
        cls, format: _Path, numeric: Optional[_Path] = ..., comment: Optional[_Path] = ...
    ) -> Slot: ...
    def write(
        self, format: _Path, numeric: Optional[_Path] = ..., comment: Optional[_Path] = ...
    ) -> None: ...

class Output(bytes):
    messages: list[Message]
    kind: str
    def _repr_png_(self) -> Optional[bytes]: ...
    def _repr_svg_(self) -> Optional[str]: ...

class Page:
    def __init__(
        self,
        A: Optional[Slot] = ...,
        B: Optional[Slot] = ...,
        C: Optional[Slot] = ...,
        D: Optional[Slot] = ...,
        E: Optional[Slot] = ...,
        F: Optional[Slot] = ...,
    ) -> None: ...
    def __getitem__(self, letter: str) -> Optional[Slot]: ...
    def __setitem__(self, letter: str, slot: Optional[Slot]) -> None: ...
    def render(self, kind: str, **options: object) -> Output: ...
    def png(
        self,
        *,
        target: str = ...,
        lines: Optional[str] = ...,
        selection: _Selection = ...,
        dpi: Optional[int] = ...,
        screen_dpi: Optional[int] = ...,
        printer_dpi: Optional[int] = ...,
    ) -> Output: ...
    def pdf(
        self,
        *,
        lines: Optional[str] = ...,
        dpi: Optional[int] = ...,
        screen_dpi: Optional[int] = ...,
        printer_dpi: Optional[int] = ...,
    ) -> Output: ...
    def wmf(
        self,
        *,
        lines: Optional[str] = ...,
        selection: _Selection = ...,
        dpi: Optional[int] = ...,
        screen_dpi: Optional[int] = ...,
    ) -> Output: ...
    def svg(
        self,
        *,
        lines: Optional[str] = ...,
        selection: _Selection = ...,
        dpi: Optional[int] = ...,
        screen_dpi: Optional[int] = ...,
    ) -> Output: ...
    def save(self, path: _Path, *, format: Optional[str] = ..., **options: object) -> list[Message]: ...
    def _repr_png_(self) -> bytes: ...
    def _repr_svg_(self) -> str: ...
