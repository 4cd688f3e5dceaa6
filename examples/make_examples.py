#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the example page of KARVO: six graphs with their format, numeric and comment
files, and page.args with the karvo-render slot arguments.

  make_examples.py [FOLDER]

writes them into FOLDER (made if need be), or beside this script when none is given: the
files themselves are what the program reads. Change GRAPHS below (the values of each format
file, the grid's size and the function of the heights, the comment's lines) to make a page
of one's own; then, in FOLDER: karvo-render -o page.png $(cat page.args)"""
import math
import os
import sys

FORMAT = """KARVO 書式データファイル：{title}
1〜3 行目、5 行目などの説明行は自由に書けます（読み飛ばされます）。
Lx, Ly, Lz, OffX, OffY, CmtSize, FNT
{lx}, {ly}, {lz}, {offx}, {offy}, {cmt}, {fnt}
FXD, FYD, LWD, IPL, LDR
{fxd}, {fyd}, {lwd}, {ipl}, {ldr}
X 軸の数値：XNumSize, XND, XMN, XMX
（数値の大きさ、小数点以下の桁数、始めの値、終わりの値）
{xs}, {xnd}, {xmn}, {xmx}
Y 軸の数値：YNumSize, YND, YMN, YMX
{ys}, {ynd}, {ymn}, {ymx}
Z 軸の数値：ZNumSize, ZND, ZMN, ZMX（ZMN = ZMX で自動範囲）
{zs}, {znd}, {zmn}, {zmx}
軸ラベル
XLabSize, XLabel
{ls}, "{xl}"
YLabSize, YLabel
{ls}, "{yl}"
ZLabSize, ZLabel
{ls}, "{zl}"
"""

GRAPHS = [
    dict(name="hill", title="ガウス分布の山（固定範囲 0〜1、IPL 3）",
         lx=50, ly=35, lz=25, offx=0, offy=9, cmt=3.5, fnt=0, fxd=30, fyd=20, lwd=1, ipl=3, ldr=1,
         xs=3.5, xnd=0, xmn=0, xmx=20, ys=3.5, ynd=0, ymn=0, ymx=20, zs=3.5, znd=1, zmn=0, zmx=1,
         ls=4, xl="X 位置 (mm)", yl="Y 位置 (mm)", zl="強度",
         nx=21, ny=21, f=lambda x, y: math.exp(-((x - 10) ** 2 + (y - 10) ** 2) / 18.0),
         comment=["図 1　ガウス分布の山。", "Z は固定範囲 0〜1、IPL = 3 で補間。"]),
    dict(name="saddle", title="鞍点（自動範囲、LDR 2）",
         lx=45, ly=40, lz=25, offx=0, offy=9, cmt=3.5, fnt=1, fxd=20, fyd=35, lwd=1, ipl=2, ldr=2,
         xs=3.5, xnd=1, xmn=-1, xmx=1, ys=3.5, ynd=1, ymn=-1, ymx=1, zs=3.5, znd=2, zmn=0, zmx=0,
         ls=4, xl="x", yl="y", zl="z",
         nx=17, ny=17, f=lambda x, y: ((x - 8) / 8) ** 2 - ((y - 8) / 8) ** 2,
         comment=["図 2　鞍点 z = x×x - y×y。", "ZMN = ZMX = 0 で自動範囲。", "LDR = 2：Y 方向の線を描きます。"]),
    dict(name="ripple", title="波紋（上下反転、LDR -1）",
         lx=50, ly=30, lz=22, offx=0, offy=9, cmt=3.5, fnt=0, fxd=25, fyd=25, lwd=1, ipl=1, ldr=-1,
         xs=3.5, xnd=0, xmn=0, xmx=360, ys=3.5, ynd=0, ymn=0, ymx=180, zs=3.5, znd=1, zmn=-1, zmx=1,
         ls=4, xl="位相 (度)", yl="角度 (度)", zl="振幅",
         nx=25, ny=13, f=lambda x, y: math.sin(math.radians(15 * x)) * math.cos(math.radians(15 * y)),
         comment=["図 3　sin・cos の波紋。", "LDR = -1 で Z 軸を上下反転。"]),
    dict(name="sinc", title="sinc 関数（自動範囲、IPL 4）",
         lx=40, ly=40, lz=25, offx=5, offy=9, cmt=3.5, fnt=1, fxd=15, fyd=30, lwd=1, ipl=4, ldr=1,
         xs=3.5, xnd=0, xmn=-10, xmx=10, ys=3.5, ynd=0, ymn=-10, ymx=10, zs=3.5, znd=2, zmn=0, zmx=0,
         ls=4, xl="X", yl="Y", zl="sin r / r",
         nx=15, ny=15, f=lambda x, y: (lambda r: 1.0 if r < 1e-9 else math.sin(r) / r)(math.hypot(x - 7, y - 7) * 1.4),
         comment=["図 4　sinc 関数（自動範囲）。", "15 × 15 の格子を IPL = 4 で補間。"]),
    dict(name="temperature", title="温度分布の測定値（粗い格子、IPL 5）",
         lx=50, ly=30, lz=20, offx=0, offy=9, cmt=3.5, fnt=0, fxd=30, fyd=15, lwd=2, ipl=5, ldr=2,
         xs=3.5, xnd=0, xmn=0, xmx=700, ys=3.5, ynd=0, ymn=0, ymx=500, zs=3.5, znd=0, zmn=20, zmx=80,
         ls=4, xl="幅 (mm)", yl="奥行き (mm)", zl="温度 ℃",
         nx=8, ny=6, f=lambda x, y: 25 + 50 * math.exp(-((x - 3) ** 2) / 6.0 - ((y - 2) ** 2) / 5.0) + 2 * ((x * 7 + y * 3) % 5),
         comment=["図 5　板の温度分布（8 × 6 点）。", "粗い格子も IPL = 5 でなめらかに。"]),
    dict(name="ramp", title="段差と斜面（補間なし、IPL 0）",
         lx=45, ly=35, lz=20, offx=5, offy=9, cmt=3.5, fnt=1, fxd=35, fyd=20, lwd=1, ipl=0, ldr=1,
         xs=3.5, xnd=0, xmn=1, xmx=12, ys=3.5, ynd=0, ymn=1, ymx=10, zs=3.5, znd=0, zmn=0, zmx=10,
         ls=4, xl="列", yl="行", zl="高さ",
         nx=12, ny=10, f=lambda x, y: (8 if x >= 6 else x) + (2 if y >= 5 else 0) * (x < 6),
         comment=["図 6　段差と斜面（IPL = 0）。", "格子の値をそのまま折れ線で結びます。"]),
]


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\r\n") as fh:
        fh.write(text)


def main():
    here = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(here, exist_ok=True)
    args = []
    for k, g in enumerate(GRAPHS):
        fmt = f"{k + 1}_{g['name']}.dat"
        num = f"{k + 1}_{g['name']}_z.dat"
        cmt = f"{k + 1}_{g['name']}.txt"
        write(os.path.join(here, fmt), FORMAT.format(**g))
        rows = [" ".join("%.4f" % g["f"](ix, iy) for ix in range(g["nx"])) for iy in range(g["ny"])]
        write(os.path.join(here, num), f"{g['nx']} {g['ny']}\n" + "\n".join(rows) + "\n")
        write(os.path.join(here, cmt), "\n".join(g["comment"]) + "\n")
        args.append(f"{'ABCDEF'[k]}={fmt},{num},{cmt}")
    with open(os.path.join(here, "page.args"), "w", encoding="utf-8") as fh:
        fh.write("\n".join(args) + "\n")


if __name__ == "__main__":
    main()
