#!/usr/bin/env bash
# Pastes the canvas window's exports into LibreOffice Draw, the receiver most users have, under
# a real X server (Xvfb): the whole page and a selection through MetaFile, the page through
# BitMap. LibreOffice is driven through its UNO API (libreoffice_paste.py): each paste must give
# one graphic of the picture's proportions, a vector one for MetaFile, and LibreOffice's SVG
# export of the document must hold the page's Japanese texts.
#
# usage: libreoffice_e2e.sh KARVO EXAMPLES
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
# Needs what `scripts/setup --test` installs (libreoffice-draw, python3-uno).
set -u

karvo=${1:-} examples=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() {
    echo "FAIL: $*"
    [ -f "${work:-}/karvo.log" ] && sed 's/^/karvo: /' "$work/karvo.log"
    [ -f "${work:-}/soffice.log" ] && sed 's/^/soffice: /' "$work/soffice.log"
    exit 1
}
step() { echo "-- $*"; }

[ -x "$karvo" ] || fail "no program at $karvo"
[ -f "$examples/page.args" ] || fail "no example page in $examples"
karvo=$(realpath "$karvo") examples=$(realpath "$examples")
for tool in Xvfb xdotool xclip timeout; do
    command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup installs it)"
done
command -v soffice > /dev/null || skip "soffice is not installed (scripts/setup --test installs libreoffice-draw)"
# LibreOffice's Python bridge belongs to the system's Python, not to one a user put first.
python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c "import uno" 2> /dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || skip "no Python here can import uno (scripts/setup --test installs python3-uno)"

work=$(mktemp -d)
pids=()   # processes this test started, ended at exit
groups=() # process groups this test started (LibreOffice and its launcher), ended at exit
# Ends process (or group, with a leading "-") $1: asked first, killed if it lingers.
stop() {
    kill -TERM -- "$1" 2> /dev/null || return 0
    for _ in $(seq 50); do
        kill -0 -- "$1" 2> /dev/null || return 0
        sleep 0.1
    done
    kill -KILL -- "$1" 2> /dev/null
}
cleanup() {
    local i
    for ((i = ${#groups[@]} - 1; i >= 0; i--)); do stop "-${groups[i]}"; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop "${pids[i]}"; done
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# --- X server on a free display -------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || skip "Xvfb did not start: $(tr '\n' ' ' < "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
step "X server $DISPLAY"

# --- One LibreOffice for the whole run, with a profile of its own --------------------------
# Not headless: LibreOffice reads the clipboard from the X display. The gen plug-in is its own
# X11 client, with no desktop behind it. The timeout ends it should this script be killed.
pipe="karvo-e2e-$$"
mkdir -p "$work/home" "$work/profile"
# It runs in a process group of its own: its launcher restarts it once on a new profile, and
# ending the group ends both.
setsid env HOME="$work/home" SAL_USE_VCLPLUGIN=gen timeout -s KILL 900 soffice --norestore \
    --nologo --nodefault --nolockcheck --invisible "-env:UserInstallation=file://$work/profile" \
    "--accept=pipe,name=$pipe;urp;" > "$work/soffice.log" 2>&1 < /dev/null &
groups+=($!)
step "LibreOffice starting on pipe $pipe"

# --- The program, with the example page in its stock files ----------------------------------
mkdir -p "$work/data/karvo" "$work/config" "$work/runtime" && chmod 700 "$work/runtime"
python3 - "$examples" "$work/data/karvo" << 'PY' || fail "cannot write the stock files"
import os, sys
examples, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
slots = {}
for line in open(os.path.join(examples, "page.args"), encoding="utf-8"):
    line = line.strip()
    if len(line) > 2 and line[1] == "=":
        slots[line[0]] = [os.path.join(examples, f) if f else "" for f in line[2:].split(",")]
for kind, pattern in enumerate(["*.dat", "*.dat", "*.txt"]):
    lines = ["/", examples, pattern]
    for slot in "ABCDEF":
        files = slots.get(slot, [])
        lines.append(files[kind] if kind < len(files) and files[0] else "")
    with open(os.path.join(folder, "stock%d.txt" % (kind + 1)), "w", encoding="utf-8", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))
PY
(cd "$examples" && exec env -u QT_QPA_PLATFORM HOME="$work/home" XDG_DATA_HOME="$work/data" \
    XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" "$karvo") > "$work/karvo.log" 2>&1 &
karvoPid=$!
pids+=($karvoPid)

main=""
for _ in $(seq 150); do
    kill -0 "$karvoPid" 2> /dev/null || fail "the program ended at start-up"
    main=$(xdotool search --onlyvisible --name "ＫＡＲＶＯ" 2> /dev/null | head -1)
    [ -n "$main" ] && break
    sleep 0.2
done
[ -n "$main" ] || fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$main")"
# The main window's client is 9075 twips wide: that gives the screen's twips per pixel.
tpp=$(python3 -c "print(9075 / $WIDTH)")
px() { python3 -c "print(round(($1) / $tpp))"; }
clickControl() { # window, then the control's twips: left top width height
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$1")
    eval "$geometry"
    xdotool mousemove "$((X + $(px "$2 + $4 / 2")))" "$((Y + $(px "$3 + $5 / 2")))" click 1
}

clickControl "$main" 240 120 975 375 # Command1 "描画開始"
canvas=$(timeout 60 xdotool search --sync --onlyvisible --name "^KVO Canvas$" 2> /dev/null | head -1)
[ -n "$canvas" ] || fail "the canvas window did not appear after 描画開始"
eval "$(xdotool getwindowgeometry --shell "$canvas")"
cx=$X cy=$Y
step "canvas window $canvas at $cx,$cy, $tpp twips per pixel"

# Waits until the clipboard offers $1.
offers() {
    for _ in $(seq 100); do
        timeout 5 xclip -selection clipboard -t TARGETS -o 2> /dev/null | grep -qxF "$1" && return 0
        sleep 0.2
    done
    return 1
}
# Empties the clipboard between cases, so that each paste reads what its button put there.
clearClipboard() {
    printf '' | timeout 30 xclip -selection clipboard -i -loops 1 -quiet > /dev/null 2>&1 &
    pids+=($!)
}
paste() { # name kind width height [--text T | --no-text T]...
    local name=$1
    shift
    step "paste $name into LibreOffice Draw"
    timeout 240 "$python" "$here/libreoffice_paste.py" "$pipe" "$work/$name.svg" "$@"
    case $? in
        0) ;;
        3) fail "LibreOffice did not come up: $(tr '\n' ' ' < "$work/soffice.log")" ;;
        124) fail "LibreOffice did not finish the paste of $name within 240 s" ;;
        *) fail "the paste of $name into LibreOffice is wrong" ;;
    esac
}

# The page's Japanese texts: axis labels, numbers and comment rows of the slots.
pageTexts=(--text "強度" --text "X 位置 (mm)" --text "図 1　ガウス分布の山。"
    --text "図 3　sin・cos の波紋。" --text "ZMN = ZMX = 0 で自動範囲。")

# --- MetaFile of the whole page: a vector picture of A4's proportions ------------------------
clickControl "$canvas" 1320 0 975 375 # Command5 "MetaFile"
offers 'application/x-openoffice-wmf;windows_formatname="Image WMF"' ||
    fail "the clipboard offers no LibreOffice WMF after MetaFile"
paste page vector 11907 16840 "${pageTexts[@]}"

# --- BitMap: the whole page picture -----------------------------------------------------------
clearClipboard
clickControl "$canvas" 2400 0 975 375 # Command4 "BitMap"
offers image/png || fail "the clipboard offers no image/png after BitMap"
paste bitmap bitmap 11907 16840

# --- MetaFile of a selection whose bottom edge cuts slot A's first comment row ---------------
# The row "図 1　ガウス分布の山。" stands from 4384 to about 4540 twips; the band ends at 4450:
# the row reaches into it and is kept (the receiver crops it), the next row lies below it.
x1=$(px 600) y1=$(px 1500) x2=$(px 4000) y2=$(px 4450)
xdotool mousemove $((cx + x1)) $((cy + y1)) mousedown 1
for i in 1 2 3 4 5; do
    xdotool mousemove $((cx + x1 + (x2 - x1) * i / 5)) $((cy + y1 + (y2 - y1) * i / 5))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.3
clearClipboard
clickControl "$canvas" 1320 0 975 375 # Command5 "MetaFile"
offers 'application/x-openoffice-wmf;windows_formatname="Image WMF"' ||
    fail "the clipboard offers no LibreOffice WMF after MetaFile with a selection"
paste selection vector "$((x2 - x1))" "$((y2 - y1))" --text "図 1　ガウス分布の山。" \
    --text "強度" --no-text "Z は固定範囲" --no-text "図 2"

echo "PASS: LibreOffice pastes the page, the selection and the bitmap"
