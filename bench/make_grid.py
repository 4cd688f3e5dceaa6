#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes one large graph for the memory measurements of docs/benchmarks.md: an N x N grid of
heights, sin(x/3)·cos(y/4) over 30 x 40 mm to three decimals, and a format file for it.

  make_grid.py OUTDIR [N] [IPL]      (N = 10000, IPL = 1 by default)

OUTDIR then holds grid_N.dat (the format file), grid_N_z.dat (the numeric file: "N N", then
the heights row by row, the X index running fastest) and grid_N.args (the slot argument
A=grid_N.dat,grid_N_z.dat). IPL must keep (N + 1)·(IPL + 1) within 32767.
"""
import math
import os
import sys

FORMAT = """large grid of {n} x {n} heights
sin(x/3) cos(y/4)
Lx, Ly, Lz, OffX, OffY, CmtSize, FNT
60, 35, 30, 0, 5, 0, 0
FXD, FYD, LWD, IPL, LDR
30, 20, 1, {ipl}, 1
X numbers: size, decimals, start, end
XNumSize, XND, XMN, XMX
4, 0, 0, 30
YNumSize, YND, YMN, YMX
4, 0, 0, 40
ZNumSize, ZND, ZMN, ZMX (automatic range)
4, 2, 0, 0
labels
XLabSize, XLabel
5, "X"
YLabSize, YLabel
5, "Y"
ZLabSize, ZLabel
5, "Z"
"""


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    ipl = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    if n < 2 or (n + 1) * (ipl + 1) > 32767:
        sys.exit("N must be at least 2 and (N + 1)·(IPL + 1) at most 32767")
    os.makedirs(out, exist_ok=True)
    name = f"grid_{n}"
    with open(os.path.join(out, name + ".dat"), "w", encoding="utf-8", newline="\r\n") as fh:
        fh.write(FORMAT.format(n=n, ipl=ipl))
    # Heights in thousandths: the product of two integer factors, each text made once.
    texts = [("%.3f" % (k / 1000.0)).encode() for k in range(-1000, 1001)]
    sx = [round(1000 * math.sin(30.0 * i / (n - 1) / 3.0)) for i in range(n)]
    with open(os.path.join(out, name + "_z.dat"), "wb") as fh:
        fh.write(b"%d %d\n" % (n, n))
        for j in range(n):
            cy = round(1000 * math.cos(40.0 * j / (n - 1) / 4.0))
            fh.write(b" ".join([texts[s * cy // 1000 + 1000] for s in sx]) + b"\n")
    with open(os.path.join(out, name + ".args"), "w") as fh:
        fh.write(f"A={name}.dat,{name}_z.dat\n")


if __name__ == "__main__":
    main()
