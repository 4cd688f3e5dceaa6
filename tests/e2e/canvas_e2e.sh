#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The canvas window end to end under a real X server (Xvfb): the example page drawn from the
# main window, a rectangle dragged on it, the metafile and the bitmap read back from the
# clipboard by another program (xclip); or one print to a PDF queue on a CUPS scheduler of its own.
#
# usage: canvas_e2e.sh clipboard|print KARVO EXAMPLES
#   KARVO     the program
#   EXAMPLES  the folder of the example page (page.args and its files)
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
# KARVO_E2E_SHOTS=FOLDER keeps screenshots of the windows there.
set -u

mode=${1:-} karvo=${2:-} examples=${3:-}
. "$(dirname "$0")/common.sh"

case "$mode" in clipboard | print) ;; *) echo "usage: $0 clipboard|print KARVO EXAMPLES" >&2; exit 2 ;; esac
[ -x "$karvo" ] || fail "no program at $karvo"
[ -f "$examples/page.args" ] || fail "no example page in $examples"
karvo=$(realpath "$karvo") examples=$(realpath "$examples")
needTools Xvfb xdotool xclip xwininfo python3

e2eBegin
queue="" # the CUPS queue of the print, the default printer of the program
# CUPS first, so that a machine where it cannot run skips before anything starts.
if [ "$mode" = print ]; then startPdfQueue; fi
startX
step "X server $DISPLAY"

# --- The program, with the example page in its stock files ----------------------------------
examplePage
printerEnv=()
[ -n "$queue" ] && printerEnv=(PRINTER="$queue" LPDEST="$queue")
startKarvo "${printerEnv[@]}"
step "main window $main, $tpp twips per pixel"
shot main

# --- Draw the page ---------------------------------------------------------------------------
draw
xdotool search --name "^Virtual Canvas$" > /dev/null || fail "there is no virtual canvas window"
xdotool search --onlyvisible --name "ＫＡＲＶＯ" > /dev/null && fail "the main window is still shown"
read -r w h < <(clientWH "$canvas")
[ "$w" -eq "$(px 11907)" ] && [ "$h" -eq "$(px 10500)" ] ||
    fail "the canvas window's client is ${w}x$h, not size A ($(px 11907)x$(px 10500))"
shot canvas


if [ "$mode" = clipboard ]; then
    # --- A rectangle from (3000, 1500) to (7500, 6000) twips of the client -----------------
    x1=$(px 3000) y1=$(px 1500) x2=$(px 7500) y2=$(px 6000)
    dragBand "$x1" "$y1" "$x2" "$y2"
    shot band

    # --- Metafile ----------------------------------------------------------------------------
    clickCanvas 1320 0 975 375 # Command5 "MetaFile"
    targets=$(targetsWith image/x-wmf) || fail "the clipboard offers no image/x-wmf after MetaFile: $targets"
    for t in image/wmf image/svg+xml; do
        grep -qx "$t" <<< "$targets" || fail "the clipboard offers no $t after MetaFile: $targets"
    done
    xclip -selection clipboard -t image/x-wmf -o > "$work/clip.wmf" || fail "cannot read image/x-wmf"
    xclip -selection clipboard -t image/svg+xml -o > "$work/clip.svg" || fail "cannot read image/svg+xml"
    # The selection in twips: the dragged pixels at the screen's scale, MetaScl's rounding.
    python3 - "$work/clip.wmf" "$work/clip.svg" "$tpp" "$x1" "$y1" "$x2" "$y2" << 'EOF' || fail "the metafile on the clipboard is wrong"
import struct, sys
wmf, svg = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
tpp = float(sys.argv[3]); x1, y1, x2, y2 = (int(v) for v in sys.argv[4:8])
def fail(why):
    print(why); sys.exit(1)
if wmf[:4] != b"\xd7\xcd\xc6\x9a":
    fail("no placeable header key D7 CD C6 9A: %s" % wmf[:4].hex())
key, hmf, left, top, right, bottom, inch, reserved, checksum = struct.unpack("<IHhhhhHIH", wmf[:22])
check = 0
for i in range(0, 20, 2):
    check ^= struct.unpack("<H", wmf[i:i + 2])[0]
if check != checksum: fail("placeable checksum %04x, header says %04x" % (check, checksum))
if inch != 1440: fail("%d units per inch, not 1440" % inch)
mtype, hsize, version, size, objects, maxrec, params = struct.unpack("<HHHIHIH", wmf[22:40])
if (mtype, hsize) != (1, 9) or size * 2 != len(wmf) - 22:
    fail("metafile header type %d size %d words for %d bytes" % (mtype, size, len(wmf) - 22))
if wmf[-6:] != b"\x03\x00\x00\x00\x00\x00": fail("no EOF record at the end")
mm = lambda p: p * tpp / 56.69291
want = [round(mm(v) * 56.692909) for v in (x1, y1, x2, y2)]
got = [left, top, right, bottom]
if any(abs(g - w) > 2 for g, w in zip(got, want)):
    fail("placeable rectangle %s, the dragged rectangle is %s twips" % (got, want))
# The SVG's window, in twips, is the rectangle of its clip path.
view = ('<rect x="%d" y="%d" width="%d" height="%d"/>' % (left, top, right - left, bottom - top)).encode()
if view not in svg: fail("the SVG is not cut to %s" % view.decode())
print("metafile: %d bytes, window %s, SVG %d bytes" % (len(wmf), got, len(svg)))
EOF
    if command -v wmf2svg > /dev/null; then
        wmf2svg -o "$work/libwmf.svg" "$work/clip.wmf" > /dev/null 2>&1 || fail "libwmf cannot read the clipboard's metafile"
        step "libwmf reads the metafile"
    fi

    # --- Bitmap ------------------------------------------------------------------------------
    clickCanvas 2400 0 975 375 # Command4 "BitMap"
    targets=$(targetsWith image/png) || fail "the clipboard offers no image/png after BitMap: $targets"
    xclip -selection clipboard -t image/png -o > "$work/clip.png" || fail "cannot read image/png"
    python3 - "$work/clip.png" "$(px 11907)" "$(px 16840)" << 'EOF' || fail "the bitmap on the clipboard is wrong"
import struct, sys
png = open(sys.argv[1], "rb").read()
if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
    print("not a PNG: %s" % png[:16].hex()); sys.exit(1)
w, h = struct.unpack(">II", png[16:24])
if (w, h) != (int(sys.argv[2]), int(sys.argv[3])):
    print("the bitmap is %dx%d, the page picture %sx%s" % (w, h, sys.argv[2], sys.argv[3])); sys.exit(1)
print("bitmap: %dx%d PNG, %d bytes" % (w, h, len(png)))
EOF
    shot exported
else
    # --- Print once on the default printer: the queue of this test ---------------------------
    clickCanvas 240 0 975 375 # Command1 "印刷"
    pdf=$(waitPdf 60)
    shot printed
    [ -n "$pdf" ] || fail "no PDF came out of queue $queue within 60 s ($(lpstat -o "$queue" 2>&1 | tr '\n' ' '))"
    if command -v pdfinfo > /dev/null; then
        info=$(pdfinfo "$pdf" 2>&1) || fail "pdfinfo cannot read $pdf: $info"
        grep -q "^Pages: *1$" <<< "$info" || fail "the printed PDF does not have one page: $(grep Pages <<< "$info")"
        grep -q "^Page size:.*(A4)" <<< "$info" || fail "the printed page is not A4: $(grep 'Page size' <<< "$info")"
    else
        grep -qa "/Count 1" "$pdf" || fail "the printed PDF does not have one page"
    fi
    if command -v pdftoppm > /dev/null; then
        # The page carries the graphs: a good share of dark pixels, not an empty sheet.
        pdftoppm -r 30 -gray "$pdf" "$work/printed" 2> /dev/null
        python3 - "$work"/printed*.pgm << 'EOF' || fail "the printed page is empty"
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(b"\n", 3)
w, h = (int(v) for v in parts[1].split())
pixels = parts[3][-w * h:]
# Thin lines at 30 dpi come out grey: darker than 200 counts.
dark = sum(1 for p in pixels if p < 200)
print("printed page: %dx%d at 30 dpi, %d dark pixels" % (w, h, dark))
sys.exit(0 if dark > 1000 else 1)
EOF
    fi
    step "printed $(basename "$pdf")"
    # The queue names its file after the job: "KARVO - " and the page's first format file.
    case "$(basename "$pdf")" in KARVO_-_1_hill.dat*) ;; *) fail "the print job is not named \"KARVO - 1_hill.dat\": $(basename "$pdf")" ;; esac
fi
echo "PASS: $mode"
