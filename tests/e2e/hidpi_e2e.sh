#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The canvas window on a HiDPI screen, under a real X server (Xvfb) with a real window manager
# (openbox), the program run with QT_SCALE_FACTOR=RATIO: the windows keep their layout in
# device-independent pixels, the canvas shows the page at the device's pixels (a screenshot of
# it is the BitMap picture itself, pixel for pixel, nothing scaled), BitMap copies the page at
# the device's pixels with their resolution (1588 x 2246 at 192 dpi for a ratio of 2), the band
# stands where it was dragged and the metafile holds the dragged rectangle.
#
# usage: hidpi_e2e.sh RATIO KARVO EXAMPLES
#   RATIO     the device pixel ratio: 1.5 or 2 (or any ratio from 1 to 3); or DPIdpi (120dpi,
#             144dpi): the X resources' Xft.dpi says the screen has DPI dots per inch, and Qt
#             takes DPI / 96 as the ratio
#   KARVO     the program
#   EXAMPLES  the folder of the example page (page.args and its files)
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
# KARVO_E2E_SHOTS=FOLDER keeps screenshots there.
set -u

ratio=${1:-} karvo=${2:-} examples=${3:-}
mode="hidpi-$ratio"
. "$(dirname "$0")/common.sh"
xftDpi=""
case "$ratio" in *dpi)
    xftDpi=${ratio%dpi}
    ratio=$(python3 -c "print($xftDpi / 96)" 2> /dev/null) ;;
esac

python3 -c "import sys; sys.exit(0 if 1 <= float('$ratio') <= 3 else 1)" 2> /dev/null ||
    { echo "usage: $0 RATIO KARVO EXAMPLES (RATIO from 1 to 3)" >&2; exit 2; }
[ -x "$karvo" ] || fail "no program at $karvo"
[ -f "$examples/page.args" ] || fail "no example page in $examples"
karvo=$(realpath "$karvo") examples=$(realpath "$examples")
needTools Xvfb openbox xdotool xwininfo xprop xclip import convert python3
[ -n "$xftDpi" ] && needTools xrdb

e2eBegin
# Room for the canvas window of size A at a ratio of 3: 794 x 700 pixels of 3 device pixels.
startX 2560x2240
startWindowManager
step "X server $DISPLAY with openbox"
examplePage
if [ -n "$xftDpi" ]; then
    echo "Xft.dpi: $xftDpi" | xrdb -merge || fail "cannot set Xft.dpi"
    startKarvo
else
    startKarvo QT_SCALE_FACTOR="$ratio"
fi
# $tpp is the twips per device pixel: the layouts in pixels of 15 twips, times the ratio.
python3 -c "import sys; sys.exit(0 if abs($tpp * $ratio - 15) < 0.05 else 1)" ||
    fail "the main window is not 9075 twips of 15 per pixel at a ratio of $ratio: $tpp twips per device pixel"
# The main window's width is rounded to device pixels; the layouts are not.
tpp=$(python3 -c "print(15 / $ratio)")
# A length in twips as the windows lay it out: whole pixels of 15 twips, times the ratio.
dpx() { python3 -c "import math; print(math.floor(round(($1) / 15) * $ratio + 0.5))"; }
step "main window $main, $tpp twips per device pixel"
shot main

draw
read -r w h < <(clientWH "$canvas")
[ "$w" -eq "$(dpx 11907)" ] && [ "$h" -eq "$(dpx 10500)" ] ||
    fail "the canvas window's client is ${w}x$h, not size A ($(dpx 11907)x$(dpx 10500) device pixels)"
step "canvas client ${w}x$h device pixels"
shot canvas

# Size and dots per metre of PNG file $1: "WIDTH HEIGHT DPM_X DPM_Y" (0 0 for no pHYs).
pngFacts() {
    python3 - "$1" << 'EOF'
import struct, sys
png = open(sys.argv[1], "rb").read()
if png[:8] != b"\x89PNG\r\n\x1a\n":
    print("not a PNG"); sys.exit(1)
at, w, h, dx, dy = 8, 0, 0, 0, 0
while at + 8 <= len(png):
    size, kind = struct.unpack(">I4s", png[at:at + 8])
    body = png[at + 8:at + 8 + size]
    if kind == b"IHDR": w, h = struct.unpack(">II", body[:8])
    if kind == b"pHYs" and body[8] == 1: dx, dy = struct.unpack(">II", body[:8])
    at += 12 + size
print(w, h, dx, dy)
EOF
}

# --- BitMap: the page at the device's pixels, with their resolution ---------------------------
clickCanvas 2400 0 975 375 # Command4 "BitMap"
targets=$(targetsWith image/png) || fail "the clipboard offers no image/png after BitMap: $targets"
xclip -selection clipboard -t image/png -o > "$work/bitmap.png" || fail "cannot read image/png"
read -r bw bh dpmX dpmY < <(pngFacts "$work/bitmap.png") || fail "the bitmap is not a PNG"
# The page's 794 x 1123 pixels of 96 dpi, each side times the ratio (rounded halves up, as the
# toolkit sizes the widget that shows it).
read -r ww wh wdpm < <(python3 -c "import math; r = $ratio; print(math.floor(794 * r + 0.5), math.floor(1123 * r + 0.5), round(96 * r / 0.0254))")
[ "$bw" -eq "$ww" ] && [ "$bh" -eq "$wh" ] || fail "the bitmap is ${bw}x$bh, not ${ww}x$wh"
[ "$dpmX" -eq "$wdpm" ] && [ "$dpmY" -eq "$wdpm" ] ||
    fail "the bitmap has $dpmX x $dpmY dots per metre, not $wdpm ($(python3 -c "print(96 * $ratio)") dpi)"
step "BitMap: ${bw}x$bh PNG, $dpmX dots per metre"

# --- The canvas shows that picture, pixel for pixel --------------------------------------------
grab() { import -window "$canvas" -depth 8 "rgb:$work/$1.rgb" 2> /dev/null || fail "cannot take a screenshot"; }
convert "$work/bitmap.png" -depth 8 "rgb:$work/bitmap.rgb" || fail "cannot read the bitmap's pixels"
grab page
# The page lies at the client's corner (both bars at 0); the buttons' row (375 twips) and the
# vertical bar (255 twips wide) lie over it.
python3 - "$work/page.rgb" "$work/bitmap.rgb" "$w" "$h" "$bw" "$(dpx 255)" "$(dpx 400)" << 'EOF' || fail "the canvas does not show the bitmap's pixels one to one"
import sys
shot, page = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
w, h, pw, left, top = (int(v) for v in sys.argv[3:8])
right = min(w, pw)
same = total = ink = 0
for y in range(top, h):
    a, b = shot[3 * (y * w + left):3 * (y * w + right)], page[3 * (y * pw + left):3 * (y * pw + right)]
    total += right - left
    same += sum(1 for i in range(0, len(a), 3) if a[i:i + 3] == b[i:i + 3])
    ink += sum(1 for i in range(0, len(b), 3) if b[i] < 128)
print("   %d of %d pixels the same, %d of them ink" % (same, total, ink))
# Every pixel: a picture drawn at 96 dpi and scaled up would differ along every line and glyph.
sys.exit(0 if same == total and ink > 5000 else 1)
EOF
step "the canvas shows the bitmap one to one"

# --- The band where it was dragged, two device pixels wide at a ratio of 2 ----------------------
x1=$(px 3000) y1=$(px 1500) x2=$(px 7500) y2=$(px 6000)
dragBand "$x1" "$y1" "$x2" "$y2"
shot band
grab band
thick=$(python3 -c "print(max(1, round($ratio)))")
python3 - "$work/band.rgb" "$work/bitmap.rgb" "$w" "$bw" "$x1" "$y1" "$x2" "$y2" "$thick" << 'EOF' || fail "the band is not the inverted outline of the dragged rectangle"
import sys
shot, page = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
w, pw, x1, y1, x2, y2, thick = (int(v) for v in sys.argv[3:10])
def inverted(x, y):
    a, b = shot[3 * (y * w + x):3 * (y * w + x) + 3], page[3 * (y * pw + x):3 * (y * pw + x) + 3]
    return all(p == 255 - q for p, q in zip(a, b))
def share(points):
    points = list(points)
    return sum(1 for p in points if inverted(*p)) / len(points)
xs, ys = range(x1 + 4, x2 - 4), range(y1 + 4, y2 - 4)
edges = [share((x, y1 + t) for x in xs) for t in range(thick)] + \
        [share((x, y2 - t) for x in xs) for t in range(thick)] + \
        [share((x1 + t, y) for y in ys) for t in range(thick)] + \
        [share((x2 - t, y) for y in ys) for t in range(thick)]
inside = share((x, y) for x in range(x1 + thick + 2, x2 - thick - 2, 7) for y in range(y1 + thick + 2, y2 - thick - 2, 7))
# Beyond the outline: the row and column next to it, inside and outside.
beside = share([(x, y1 + thick) for x in xs] + [(x, y1 - 1) for x in xs] +
               [(x1 + thick, y) for y in ys] + [(x1 - 1, y) for y in ys])
print("   outline rows and columns inverted: %s; beside %.3f, inside %.3f" %
      (" ".join("%.3f" % e for e in edges), beside, inside))
sys.exit(0 if min(edges) == 1 and beside < 0.05 and inside < 0.05 else 1)
EOF
step "the band is the dragged rectangle's outline, $thick device pixels wide"

# --- MetaFile: the dragged rectangle ----------------------
clickCanvas 1320 0 975 375 # Command5 "MetaFile"
targets=$(targetsWith image/x-wmf) || fail "the clipboard offers no image/x-wmf after MetaFile: $targets"
xclip -selection clipboard -t image/x-wmf -o > "$work/clip.wmf" || fail "cannot read image/x-wmf"
python3 - "$work/clip.wmf" "$tpp" "$x1" "$y1" "$x2" "$y2" << 'EOF' || fail "the metafile on the clipboard is not the dragged rectangle"
import struct, sys
wmf = open(sys.argv[1], "rb").read()
tpp = float(sys.argv[2]); x1, y1, x2, y2 = (int(v) for v in sys.argv[3:7])
if wmf[:4] != b"\xd7\xcd\xc6\x9a":
    print("no placeable header"); sys.exit(1)
got = list(struct.unpack("<hhhh", wmf[6:14]))
# The dragged device pixels in page millimetres, and MetaScl's rounding to twips.
want = [round(v * tpp / 56.69291 * 56.692909) for v in (x1, y1, x2, y2)]
print("   metafile window %s, dragged %s twips" % (got, want))
sys.exit(0 if all(abs(g - v) <= 2 for g, v in zip(got, want)) else 1)
EOF
step "MetaFile: the dragged window"
echo "PASS: ratio $ratio${xftDpi:+ ($xftDpi dpi)}"
