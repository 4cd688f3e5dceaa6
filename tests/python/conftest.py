# SPDX-License-Identifier: MIT
# Shared fixtures of the Python module's tests: karvo-render and the example page, and the
# comparison of two PDFs by their content.
import os
import re
import subprocess
import tempfile
import zlib

import pytest

# Every test runs with its own HOME and XDG folders, karvo-render and the toolkit included:
# nothing of the machine's settings is read or written.
_home = tempfile.mkdtemp(prefix="karvo-python-tests.")
for _name, _sub in (("HOME", ""), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                    ("XDG_DATA_HOME", "data"), ("XDG_RUNTIME_DIR", "runtime")):
    os.makedirs(os.path.join(_home, _sub), mode=0o700, exist_ok=True)
    os.environ[_name] = os.path.join(_home, _sub)
# karvo-render writes its messages in the language of the locale; the module's are the program's.
os.environ["LC_ALL"] = "C.UTF-8"
os.environ.pop("LANGUAGE", None)

EXAMPLES = os.environ.get("KARVO_EXAMPLES", os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
RENDER = os.environ.get("KARVO_RENDER", "karvo-render")


def example_args():
    with open(os.path.join(EXAMPLES, "page.args"), encoding="utf-8") as f:
        return f.read().split()


def render(args, cwd=EXAMPLES):
    """karvo-render's output file and standard error for `args` (with -o OUTPUT among them)."""
    result = subprocess.run([RENDER] + args, cwd=cwd, capture_output=True)
    output = args[args.index("-o") + 1]
    with open(os.path.join(cwd, output), "rb") as f:
        return f.read(), result.stderr.decode("utf-8"), result.returncode


def pdf_streams(data):
    """The inflated streams of a PDF, in sorted order, with the random tags of font subsets
    made equal: what stays the same from run to run while Qt writes the fonts in no fixed order."""
    parts = []
    for m in re.finditer(rb"stream\r?\n", data):
        end = data.find(b"endstream", m.end())
        try:
            inflated = zlib.decompressobj().decompress(data[m.end():end])
        except zlib.error:
            continue
        parts.append(re.sub(rb"/[A-Z]{6}\+", b"/SUBSET+", inflated))
    return sorted(parts)


def same_pdf(a, b):
    """True when two PDFs are the same: byte for byte where the module deflates Qt's streams as
    karvo-render does (x86-64 and arm64); elsewhere in every inflated stream."""
    import karvo

    if karvo._karvo.program_zlib():
        return a == b
    return a[:5] == b[:5] == b"%PDF-" and pdf_streams(a) == pdf_streams(b)


@pytest.fixture(autouse=True)
def _fixed_date(monkeypatch):
    # A PDF is dated by SOURCE_DATE_EPOCH: the same page gives the same bytes at any time.
    monkeypatch.setenv("SOURCE_DATE_EPOCH", "1700000000")
