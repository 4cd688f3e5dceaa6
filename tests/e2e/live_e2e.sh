#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The live page under a real X server (Xvfb) with a real window manager (openbox):
#   follow     a numeric file renamed over and a format file rewritten in place while the page is
#              shown: the screenshot then equals karvo-render's page of the new files
#   turn       Ctrl + drag over a graph changes the page to karvo-render's page at the angles the
#              title shows; Ctrl+Z brings the first page back, pixel for pixel
#   writeback  Ctrl+Shift+S and OK write the shown angles into the format file: it differs from
#              the old one in the two numbers only, and the page is karvo-render's of it
#
# usage: live_e2e.sh MODE KARVO EXAMPLES KARVO_RENDER
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
# KARVO_E2E_SHOTS=FOLDER keeps screenshots there.
set -u

mode=${1:-} karvo=${2:-} examples=${3:-} render=${4:-}
. "$(dirname "$0")/common.sh"

case "$mode" in follow | turn | writeback) ;; *) echo "usage: $0 follow|turn|writeback KARVO EXAMPLES KARVO_RENDER" >&2; exit 2 ;; esac
[ -x "$karvo" ] || fail "no program at $karvo"
[ -x "$render" ] || fail "no karvo-render at $render"
[ -f "$examples/page.args" ] || fail "no example page in $examples"
karvo=$(realpath "$karvo") examples=$(realpath "$examples") render=$(realpath "$render")
needTools Xvfb openbox xdotool xwininfo xprop import convert python3

e2eBegin
startX 1600x1200
startWindowManager
step "X server $DISPLAY with openbox"

# Slot A of the example page, from copies the test may change.
files="$work/files"
mkdir -p "$files"
cp "$examples/1_hill.dat" "$examples/1_hill_z.dat" "$examples/1_hill.txt" "$examples/2_saddle_z.dat" "$files/" ||
    fail "cannot copy the example files"
fmt="$files/1_hill.dat" num="$files/1_hill_z.dat" cmt="$files/1_hill.txt"
writeStock "$fmt,$num,$cmt"
startKarvo
draw
read -r w h < <(clientWH "$canvas")

grab() { import -window "$canvas" -depth 8 "rgb:$work/$1.rgb" 2> /dev/null || fail "cannot take a screenshot"; }
# karvo-render's page of format file $2 and numeric file $3 (the slot's own when not given),
# with the slot's comment file, as $1.rgb. Exit status 1 is a page written with notes (the
# saddle's heights lie outside the hill's fixed Z range).
renderPage() {
    "$render" -o "$work/$1.png" "A=$2,${3:-$num},$cmt" > "$work/render.log" 2>&1 || [ $? -eq 1 ] \
        || fail "karvo-render: $(cat "$work/render.log")"
    convert "$work/$1.png" -depth 8 "rgb:$work/$1.rgb" || fail "cannot read the pixels of $1.png"
}
# Whether screenshot $1 shows page $2 (a page picture, 794 pixels wide): the part below the
# buttons and clear of the bars (the vertical one stands at the left edge), where the page lies
# at the client's corner.
samePage() {
    python3 - "$work/$1.rgb" "$work/$2.rgb" "$w" "$h" "$(px 400)" "$(px 300)" << 'EOF2'
import sys
shot, page = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
w, h, top, margin = (int(v) for v in sys.argv[3:7])
pw = 794
left, right, bottom = margin, min(w - margin, pw), h - margin
for y in range(top, bottom):
    if shot[3 * (y * w + left):3 * (y * w + right)] != page[3 * (y * pw + left):3 * (y * pw + right)]:
        sys.exit(1)
EOF2
}
# Waits at most $2 ms until the screenshot shows page $1; prints when the screenshot that first
# showed it was begun, in ms after $3 (now when not given).
waitPage() {
    local start=${3:-$(now)} begun
    while :; do
        begun=$(now)
        grab shown
        samePage shown "$1" && { echo $((begun - start)); return 0; }
        [ $(($(now) - start)) -gt "$2" ] && return 1
        sleep 0.05
    done
}
# Sleeps until $1 ms after time $2.
sleepUntil() { python3 -c "import time; time.sleep(max(0, ($2 + $1) / 1000 - time.time()))"; }
# The angles the title shows: "FXD FYD".
titleAngles() { windowName "$canvas" | sed -n 's/.*FXD \([0-9.]*\)  FYD \([0-9.]*\).*/\1 \2/p'; }

renderPage first "$fmt"
took=$(waitPage first 3000) || fail "the canvas does not show karvo-render's page of the files"
step "the canvas shows karvo-render's page"
grab first
shot first

# A Ctrl + drag over slot A, from client pixel (150, 200) by $1 $2 pixels in five moves.
ctrlDrag() {
    xdotool mousemove $((canvasX + 150)) $((canvasY + 200)) keydown ctrl mousedown 1
    for i in 1 2 3 4 5; do
        xdotool mousemove $((canvasX + 150 + $1 * i / 5)) $((canvasY + 200 + $2 * i / 5))
        sleep 0.05
    done
    xdotool mouseup 1 keyup ctrl
    sleep 0.3
}

case "$mode" in
follow)
    # As an editor saves: a new file beside the numeric file, renamed over it. The first
    # screenshot is taken 450 ms after the write.
    renderPage saddle "$fmt" "$files/2_saddle_z.dat"
    cp "$files/2_saddle_z.dat" "$files/new.tmp" || fail "cannot write beside $num"
    written=$(now)
    mv -f "$files/new.tmp" "$num" || fail "cannot rename over $num"
    sleepUntil 450 "$written"
    took=$(waitPage saddle 5000 "$written") || fail "the page was not drawn again after the numeric file was renamed over"
    step "numeric file renamed over: the new page shown in the screenshot begun $took ms after the write"
    shot renamed
    # As a script writes: the format file rewritten in place, in two parts a moment apart
    # (the first third alone cannot be drawn).
    sed 's/^30, 20, 1, 3, 1/45, 10, 1, 2, 1/' "$fmt" > "$work/rewritten.dat"
    renderPage rewritten "$work/rewritten.dat"
    python3 - "$fmt" "$work/rewritten.dat" << 'EOF2' || fail "cannot rewrite $fmt"
import sys, time
path = sys.argv[1]
data = open(sys.argv[2], "rb").read()
with open(path, "r+b") as f:
    f.truncate(0)
    f.write(data[: len(data) // 3]); f.flush(); time.sleep(0.05)
    f.write(data[len(data) // 3:])
EOF2
    written=$(now)
    grep -q "^45, 10, 1, 2, 1" "$fmt" || fail "the format file was not rewritten"
    sleepUntil 450 "$written"
    took=$(waitPage rewritten 5000 "$written") || fail "the page was not drawn again after the format file was rewritten"
    step "format file rewritten in place: the new page shown in the screenshot begun $took ms after the last write"
    xdotool search --onlyvisible --name "Format Data Error" > /dev/null 2>&1 &&
        fail "a half-written file was drawn: a message box about it is shown"
    shot rewritten
    ;;
turn)
    ctrlDrag 60 30
    read -r fxd fyd < <(titleAngles)
    [ -n "${fxd:-}" ] || fail "the title shows no angles after a Ctrl + drag: $(windowName "$canvas")"
    step "Ctrl + drag: the title shows FXD $fxd, FYD $fyd"
    python3 - "$fmt" "$work/turned.dat" "$fxd" "$fyd" << 'EOF2' || fail "cannot write the turned format file"
import sys
data = open(sys.argv[1], "rb").read().replace(b"30, 20, 1, 3, 1", ("%s, %s, 1, 3, 1" % (sys.argv[3], sys.argv[4])).encode())
open(sys.argv[2], "wb").write(data)
EOF2
    renderPage turned "$work/turned.dat"
    took=$(waitPage turned 3000) || fail "the turned page is not karvo-render's page at FXD $fxd, FYD $fyd"
    samePage shown first && fail "the Ctrl + drag did not change the page"
    step "the turned page is karvo-render's at those angles"
    shot turned
    xdotool key ctrl+z
    took=$(waitPage first 3000) || fail "Ctrl+Z did not bring the first page back pixel for pixel"
    grab back
    cmp -s "$work/back.rgb" "$work/first.rgb" || fail "after Ctrl+Z the window differs from its first screenshot"
    step "Ctrl+Z: the first page back, pixel for pixel"
    ;;
writeback)
    cp "$fmt" "$work/old.dat"
    ctrlDrag -40 50
    read -r fxd fyd < <(titleAngles)
    [ -n "${fxd:-}" ] || fail "the title shows no angles after a Ctrl + drag: $(windowName "$canvas")"
    step "Ctrl + drag: FXD $fxd, FYD $fyd"
    xdotool key ctrl+shift+s
    box=$(waitWindow "^Format Data$" 50)
    [ -n "$box" ] || fail "Ctrl+Shift+S showed no confirming box"
    xdotool key Return
    waitGone "^Format Data$" || fail "the confirming box did not close"
    for _ in $(seq 50); do cmp -s "$fmt" "$work/old.dat" || break; sleep 0.1; done
    python3 - "$work/old.dat" "$fmt" "$fxd" "$fyd" << 'EOF2' || fail "the format file differs from the old one in more than FXD and FYD"
import sys
old, new = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
want = old.replace(b"30, 20, 1, 3, 1", ("%s, %s, 1, 3, 1" % (sys.argv[3], sys.argv[4])).encode(), 1)
print("   %d bytes before, %d after" % (len(old), len(new)))
sys.exit(0 if new == want and new != old else 1)
EOF2
    step "the format file holds FXD $fxd, FYD $fyd, every other byte kept"
    renderPage written "$fmt"
    took=$(waitPage written 3000) || fail "the page is not karvo-render's page of the written file"
    step "the page is karvo-render's of the written file"
    ;;
esac
echo "PASS"
