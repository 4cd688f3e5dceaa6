#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# LibreOffice Draw shows the program's metafile as the program draws it: the WMF of a part of
# the page's mesh, inserted into Draw through its UNO API under a real X server (Xvfb) and
# exported as a PNG at the program's own PNG's resolution, holds its lines as dark as the
# program's PNG of that part (the 1-twip pen is recorded as the cosmetic pen, which LibreOffice
# draws one pixel wide); the same WMF with 1-twip pens must fail that check, as it did. With the
# program's fontconfig snippet in fontconfig's configuration, the axis numbers come out in
# LibreOffice's PDF in IPAPMincho, the font the program draws "ＭＳ Ｐ明朝" with.
#
# usage: libreoffice_lines_e2e.sh KARVO-RENDER EXAMPLES SNIPPET
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
# Needs what `scripts/setup --test` installs (libreoffice-draw, python3-uno, Xvfb, the IPA fonts).
set -u

mode="" render=${1:-} examples=${2:-} snippet=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
failLogs=(soffice)

[ -x "$render" ] || fail "no program at $render"
[ -f "$examples/1_hill.dat" ] || fail "no example page in $examples"
[ -f "$snippet" ] || fail "no fontconfig snippet at $snippet"
render=$(realpath "$render") examples=$(realpath "$examples") snippet=$(realpath "$snippet")
needTools Xvfb timeout python3 fc-match fc-list
command -v soffice > /dev/null || skip "soffice is not installed (scripts/setup --test installs libreoffice-draw)"
fc-list | grep -q IPAPMincho || skip "no IPA fonts (scripts/setup installs fonts-ipafont-mincho)"

e2eBegin
python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c "import uno" 2> /dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || skip "no Python here can import uno (scripts/setup --test installs python3-uno)"

# --- Fontconfig of the test's own: the snippet, then the system's configuration -------------
cat > "$work/fonts.conf" << EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">$snippet</include>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <cachedir>$work/fontconfig</cachedir>
</fontconfig>
EOF
export FONTCONFIG_FILE="$work/fonts.conf"
face=$(fc-match -f '%{family[0]}' "ＭＳ Ｐ明朝")
[ "$face" = IPAPMincho ] || fail "fontconfig with the snippet sets ＭＳ Ｐ明朝 in $face, not IPAPMincho"
step "fontconfig sets ＭＳ Ｐ明朝 in $face"

# --- The program's pictures ------------------------------------------------------------------
# Slot A of the example page; the selections are in page millimetres. The mesh's part holds
# mesh lines only (LWD = 1: the 1-twip pen), in front of the hill and behind it; the numbers'
# part holds the Z axis's top number "1.0" and nothing else.
slot="A=$examples/1_hill.dat,$examples/1_hill_z.dat,$examples/1_hill.txt"
mesh=40,24,72,48 numbers=16,17,25,21
"$render" --selection "$mesh" -o "$work/mesh.png" "$slot" &&
    "$render" --selection "$mesh" -o "$work/mesh.wmf" "$slot" &&
    "$render" --selection "$numbers" -o "$work/numbers.wmf" "$slot" ||
    fail "karvo-render did not draw the pictures"
# The same metafile with its pens of width 0 (the cosmetic pen, but the null pen) of width 1:
# the 1-twip pens the program recorded before.
"$python" - "$work/mesh.wmf" "$work/mesh-1twip.wmf" << 'PY' || fail "the metafile with 1-twip pens was not made"
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at, changed = 22 + 18, 0  # after the placeable header and the header
while at + 6 <= len(data):
    words, function = struct.unpack("<IH", data[at:at + 6])
    if words == 0:
        break
    if function == 0x02FA:  # META_CREATEPENINDIRECT: style, width (x, y), colour
        style, width = struct.unpack("<Hh", data[at + 6:at + 10])
        if style != 5 and width == 0:  # not PS_NULL
            data[at + 8:at + 10] = struct.pack("<h", 1)
            changed += 1
    at += 2 * words
if changed == 0:
    sys.exit("no cosmetic pen in " + sys.argv[1])
open(sys.argv[2], "wb").write(data)
PY

startX
step "X server $DISPLAY"
# --- One LibreOffice, with a profile of its own, the gen plug-in on the test's X server -----
pipe="karvo-lines-$$"
setsid env HOME="$work/home" SAL_USE_VCLPLUGIN=gen timeout -s KILL 600 soffice --norestore \
    --nologo --nodefault --nolockcheck --invisible "-env:UserInstallation=file://$work/profile" \
    "--accept=pipe,name=$pipe;urp;" > "$work/soffice.log" 2>&1 < /dev/null &
groups+=($!)
step "LibreOffice starting on pipe $pipe"

lines() { # WMF PNG [--lines|--fonts ...]
    timeout 240 "$python" "$here/libreoffice_lines.py" "$pipe" "$@"
}
step "the mesh's metafile in LibreOffice Draw"
lines "$work/mesh.wmf" --lines "$work/mesh.png" "$work/mesh-lo.png"
case $? in
    0) ;;
    3) fail "LibreOffice did not come up: $(tr '\n' ' ' < "$work/soffice.log")" ;;
    124) fail "LibreOffice did not finish within 240 s" ;;
    *) fail "LibreOffice does not show the mesh's lines as the program draws them" ;;
esac
step "the same metafile with 1-twip pens"
lines "$work/mesh-1twip.wmf" --lines "$work/mesh.png" "$work/mesh-1twip-lo.png"
case $? in
    1) ;;
    0) fail "the check of the lines passes the 1-twip pens too: it cannot tell faint lines" ;;
    *) fail "LibreOffice did not take the metafile with 1-twip pens" ;;
esac
step "the numbers' metafile in LibreOffice Draw, as a PDF"
lines "$work/numbers.wmf" --fonts "$work/numbers.pdf" IPAPMincho ||
    fail "LibreOffice does not set the axis numbers in IPAPMincho"

echo "PASS: LibreOffice Draw shows the metafile's lines as dark as the program's PNG, and its numbers in IPAPMincho"
