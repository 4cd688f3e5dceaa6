#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pastes the canvas window's exports into LibreOffice Draw, Impress and Writer, the receivers
# most users have, under a real X server (Xvfb): the whole page and a selection through MetaFile,
# the page through BitMap. LibreOffice is driven through its UNO API (libreoffice_paste.py), a
# plain paste as Ctrl+V: each paste must give one graphic of the picture's proportions, for
# MetaFile a vector one of the picture's size in every application (Writer takes a bitmap first
# where one is offered), and LibreOffice's SVG export of the Draw document must hold the page's
# Japanese texts.
#
# usage: libreoffice_e2e.sh KARVO EXAMPLES
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
# Needs what `scripts/setup --test` installs (libreoffice-draw, -impress, -writer, python3-uno).
set -u

mode="" karvo=${1:-} examples=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
failLogs=(karvo soffice)

[ -x "$karvo" ] || fail "no program at $karvo"
[ -f "$examples/page.args" ] || fail "no example page in $examples"
karvo=$(realpath "$karvo") examples=$(realpath "$examples")
needTools Xvfb xdotool xclip xwininfo timeout python3
command -v soffice > /dev/null || skip "soffice is not installed (scripts/setup --test installs libreoffice-draw)"

e2eBegin
# LibreOffice's Python bridge belongs to the system's Python, not to one a user put first.
# (Importing it makes its configuration folder: in the test's own HOME.)
python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c "import uno" 2> /dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || skip "no Python here can import uno (scripts/setup --test installs python3-uno)"
startX
step "X server $DISPLAY"

# --- One LibreOffice for the whole run, with a profile of its own --------------------------
# Not headless: LibreOffice reads the clipboard from the X display. The gen plug-in is its own
# X11 client, with no desktop behind it. The timeout ends it should this script be killed.
pipe="karvo-e2e-$$"
# LibreOffice waits for each answer of the clipboard's owner at most its SelectionTimeout (3 s,
# counted in whole seconds: a little over 2 s at worst) and then drops that type without a word:
# Draw pastes the next type it can read, or nothing at all. Under a
# sanitizer build's full run the program or LibreOffice itself is sometimes held up that long,
# so the profile gives every answer 20 s; the paste script checks that LibreOffice took it.
selectionTimeout=20
mkdir -p "$work/profile/user"
cat > "$work/profile/user/registrymodifications.xcu" << XCU
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.VCL/Settings/org.openoffice.VCL:ConfigurableSettings['Transfer']"><prop oor:name="SelectionTimeout" oor:op="fuse" oor:type="xs:string"><value>$selectionTimeout</value></prop></item>
</oor:items>
XCU
# It runs in a process group of its own: its launcher restarts it once on a new profile, and
# ending the group ends both.
setsid env HOME="$work/home" SAL_USE_VCLPLUGIN=gen timeout -s KILL 900 soffice --norestore \
    --nologo --nodefault --nolockcheck --invisible "-env:UserInstallation=file://$work/profile" \
    "--accept=pipe,name=$pipe;urp;" > "$work/soffice.log" 2>&1 < /dev/null &
groups+=($!)
step "LibreOffice starting on pipe $pipe"

# --- The program, with the example page in its stock files ----------------------------------
examplePage
startKarvo
draw
step "$tpp twips per pixel"

wmf='application/x-openoffice-wmf;windows_formatname="Image WMF"'
# Waits until the clipboard offers $1. The clipboard has no owner before a button is clicked
# (on a new X server, and after clearClipboard), so an owner that offers it is that click's copy.
offers() {
    for _ in $(seq 100); do
        timeout 5 xclip -selection clipboard -t TARGETS -o 2> /dev/null | grep -qxF "$1" && return 0
        sleep 0.2
    done
    return 1
}
# Whether process $1, a child of this shell, has ended (an ended child lingers as a zombie).
ended() { ! kill -0 "$1" 2> /dev/null || grep -q '^State:.*Z' "/proc/$1/status" 2> /dev/null; }
# Empties the clipboard between cases, so that each paste reads what its button put there: the
# copy of the case before would meet the next wait for its types.
# xclip takes the clipboard with an empty text and ends once it has given that text; it is read
# until then, so that the clipboard has no owner when this returns. (Left waiting, xclip could
# take the clipboard only after the next click, from the copy that click made.)
clearClipboard() {
    local pid
    printf '' | timeout 30 xclip -selection clipboard -i -loops 1 -quiet > /dev/null 2>&1 &
    pid=$!
    pids+=($pid)
    for _ in $(seq 100); do
        ended "$pid" && break
        # While the copy before still owns the clipboard, this asks it for a text it has not.
        timeout 5 xclip -selection clipboard -o > /dev/null 2>&1
        sleep 0.1
    done
    ended "$pid" || fail "xclip did not take the clipboard within 10 s"
    if timeout 5 xclip -selection clipboard -t TARGETS -o > /dev/null 2>&1; then
        fail "the clipboard still has an owner after it was emptied"
    fi
}
paste() { # name app flavor kind width height [--size | --text T | --no-text T | --stale F]...
    local name=$1 app=$2 flavor=$3
    shift 3
    step "paste $name into LibreOffice $app"
    timeout 240 "$python" "$here/libreoffice_paste.py" "$pipe" "$work/$name.svg" "$@" \
        --flavor "$flavor" --selection-timeout "$selectionTimeout" --app "$app"
    case $? in
        0) ;;
        3) fail "LibreOffice did not come up: $(tr '\n' ' ' < "$work/soffice.log")" ;;
        124) fail "LibreOffice did not finish the paste of $name within 240 s" ;;
        *) fail "the paste of $name into LibreOffice $app is wrong" ;;
    esac
}

# The page's Japanese texts: axis labels, numbers and comment rows of the slots.
pageTexts=(--text "強度" --text "X 位置 (mm)" --text "図 1　ガウス分布の山。"
    --text "図 3　sin・cos の波紋。" --text "ZMN = ZMX = 0 で自動範囲。")

# --- MetaFile of the whole page: a vector picture of A4's proportions ------------------------
clickCanvas 1320 0 975 375 # Command5 "MetaFile"
offers "$wmf" || fail "the clipboard offers no LibreOffice WMF after MetaFile"
# No bitmap beside it: Writer's plain paste takes a PNG before a metafile.
timeout 5 xclip -selection clipboard -t TARGETS -o | grep -qx 'image/png' &&
    fail "MetaFile offers image/png beside the metafile"
paste page draw "$wmf" vector 11907 16840 --size "${pageTexts[@]}"
paste page-impress impress "$wmf" vector 11907 16840 --size
paste page-writer writer "$wmf" vector 11907 16840 --size

# --- BitMap: the whole page picture -----------------------------------------------------------
clearClipboard
clickCanvas 2400 0 975 375 # Command4 "BitMap"
offers image/png || fail "the clipboard offers no image/png after BitMap"
paste bitmap draw image/png bitmap 11907 16840 --stale "$wmf"

# --- MetaFile of a selection whose bottom edge cuts slot A's first comment row ---------------
# The row "図 1　ガウス分布の山。" stands from 4384 to about 4540 twips; the band ends at 4450:
# the row reaches into it and is kept (the receiver crops it), the next row lies below it.
x1=$(px 600) y1=$(px 1500) x2=$(px 4000) y2=$(px 4450)
dragBand "$x1" "$y1" "$x2" "$y2"
clearClipboard
clickCanvas 1320 0 975 375 # Command5 "MetaFile"
offers "$wmf" || fail "the clipboard offers no LibreOffice WMF after MetaFile with a selection"
# The metafile window is the band's rectangle: 3400 x 2950 twips, up to half a pixel on each edge.
paste selection draw "$wmf" vector 3400 2950 --size \
    --text "図 1　ガウス分布の山。" --text "強度" --no-text "Z は固定範囲" --no-text "図 2" --stale image/bmp
paste selection-writer writer "$wmf" vector 3400 2950 --size

echo "PASS: LibreOffice Draw, Impress and Writer paste the page and the selection, Draw the bitmap"
