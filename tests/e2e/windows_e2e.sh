#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The windows as a desktop user drives them, under a real X server (Xvfb) with a real window
# manager (openbox), so that frames, titles, size hints and closes are the window manager's:
#   exit    終了 of the canvas window and of the main window end the program at once; the
#           canvas window cannot be resized; a box with an empty title shows a blank title
#   keys    the wheel, Shift+wheel and the keys move the page (screenshots compared), Esc goes back
#   drop    a file dropped from another program (XDND) onto a slot box fills it
#   cancel  Esc stops a long drawing run within 0.5 s (the box says so within 1 s) and the
#           canvas keeps the page drawn so far
#   printcancel  Esc at several moments of a long print to a PDF queue of its own stops it: a
#           box says so within 1 s, no job reaches the queue, the canvas stays; the same print
#           not stopped comes out of it alone
#   copycancel  Esc at several moments of a long MetaFile copy stops it: a box says so within
#           1 s, the clipboard keeps what it held, the canvas stays; while the copy runs the
#           canvas window's title tells the part done, and afterwards it is its own again
#
# usage: windows_e2e.sh MODE KARVO EXAMPLES [DRAG_SOURCE]
#   DRAG_SOURCE  the small drag source program (drop)
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
# KARVO_E2E_SHOTS=FOLDER keeps screenshots there.
set -u

mode=${1:-} karvo=${2:-} examples=${3:-} dragSource=${4:-}
. "$(dirname "$0")/common.sh"

case "$mode" in exit | keys | drop | cancel | printcancel | copycancel) ;; *) echo "usage: $0 exit|keys|drop|cancel|printcancel|copycancel KARVO EXAMPLES" >&2; exit 2 ;; esac
[ -x "$karvo" ] || fail "no program at $karvo"
[ -f "$examples/page.args" ] || fail "no example page in $examples"
karvo=$(realpath "$karvo") examples=$(realpath "$examples")
needTools Xvfb openbox xdotool xwininfo xprop python3
case "$mode" in keys) needTools import ;; esac
case "$mode" in cancel | printcancel | copycancel) needTools taskset ;; esac
case "$mode" in copycancel) needTools xclip ;; esac
if [ "$mode" = drop ]; then
    [ -x "$dragSource" ] || fail "no drag source program at '$dragSource'"
fi

e2eBegin
startX 1600x1200
startWindowManager
step "X server $DISPLAY with openbox"

# One core this test may use, to hold the program to (its worker threads would make a long
# page short); tests that run side by side take different ones.
oneCore() {
    python3 -c '
import os, sys
cores = sorted(os.sched_getaffinity(0))
print(cores[int(sys.argv[1]) % len(cores)])' $$
}
# A long page in the stock files: $1 (six) graphs of $2 x $2 (500 x 500) heights with IPL 40.
longPage() {
    local slots=${1:-6} n=${2:-500}
    python3 - "$examples/1_hill.dat" "$work/long" "$n" << 'EOF2' || fail "cannot write the long page"
import math, os, sys
fmt, out = open(sys.argv[1], "rb").read().split(b"\r\n"), sys.argv[2]
os.makedirs(out, exist_ok=True)
fmt[5] = b"30, 20, 1, 40, 1"
n = int(sys.argv[3])
rows = [" ".join("%.4f" % (math.sin(i / 17.0) * math.cos(j / 23.0)) for j in range(n)) for i in range(n)]
open(os.path.join(out, "z.dat"), "w").write("%d %d\r\n" % (n, n) + "\r\n".join(rows) + "\r\n")
open(os.path.join(out, "f.dat"), "wb").write(b"\r\n".join(fmt))
EOF2
    grep -q "^30, 20, 1, 40, 1" "$work/long/f.dat" || fail "the long page's format file has no IPL 40"
    local slot="$work/long/f.dat,$work/long/z.dat," page=() i
    for ((i = 0; i < slots; i++)); do page+=("$slot"); done
    writeStock "${page[@]}"
}

# The box that says a print or copy was stopped ($1 its title), within KARVO_E2E_BOX_MS of
# the key at $2; prints its window.
stoppedBox() {
    local title=$1 pressed=$2 box=""
    while [ $(($(now) - pressed)) -lt 10000 ]; do
        box=$(xdotool search --onlyvisible --name "^$title\$" 2> /dev/null | head -1)
        [ -n "$box" ] && break
        sleep 0.01
    done
    local took=$(($(now) - pressed))
    [ -n "$box" ] || fail "no box '$title' within 10 s of Esc"
    [ "$took" -le "${KARVO_E2E_BOX_MS:-1000}" ] ||
        fail "the box '$title' came $took ms after Esc, not within ${KARVO_E2E_BOX_MS:-1000} ms"
    step "the box '$title' came $took ms after Esc" >&2
    echo "$box"
}
case "$mode" in
exit)
    # --- A box with an empty title: slot E's format file with a bad FNT ----------------------
    sed 's/^50, 30, 20, 0, 9, 3.5, 0\r$/50, 30, 20, 0, 9, 3.5, 7\r/' "$examples/5_temperature.dat" > "$work/bad_fnt.dat"
    grep -q "3.5, 7" "$work/bad_fnt.dat" || fail "cannot make a format file with FNT 7"
    writeStock "" "" "" "" "$work/bad_fnt.dat,$examples/5_temperature_z.dat,"
    startKarvo
    step "main window $main, $tpp twips per pixel"
    clickMain 240 120 975 375 # Command1 "描画開始"
    box=""
    for _ in $(seq 150); do
        for id in $(xdotool search --onlyvisible --pid "$karvoPid" 2> /dev/null); do
            xprop -id "$id" WM_TRANSIENT_FOR 2> /dev/null | grep -q "window id" && box=$id
        done
        [ -n "$box" ] && break
        sleep 0.2
    done
    [ -n "$box" ] || fail "no message box for the FNT of slot E"
    shot box
    title=$(xprop -id "$box" _NET_WM_NAME)
    [ "$title" = '_NET_WM_NAME(UTF8_STRING) = " "' ] ||
        fail "the box of slot E shows the title $title, not a blank one"
    step "the box of slot E has a blank title: $title"
    xdotool key --window "$box" Return
    canvas=$(waitWindow "^KVO Canvas$" 300)
    [ -n "$canvas" ] || fail "the canvas window did not appear"
    sleep 0.3
    read -r canvasX canvasY < <(clientXY "$canvas")
    read -r w h < <(clientWH "$canvas")
    [ "$w" -eq "$(px 11907)" ] && [ "$h" -eq "$(px 10500)" ] ||
        fail "the canvas window's client is ${w}x$h, not size A ($(px 11907)x$(px 10500))"
    # The window manager is asked to make it larger and smaller: the client stays as it is.
    for size in "900 900" "300 200"; do
        read -r sw sh <<< "$size"
        wmctrl -i -r "$canvas" -e "0,-1,-1,$sw,$sh" 2> /dev/null || xdotool windowsize "$canvas" "$sw" "$sh"
        sleep 0.4
        read -r w2 h2 < <(clientWH "$canvas")
        [ "$w2" -eq "$w" ] && [ "$h2" -eq "$h" ] ||
            fail "asked for ${sw}x$sh, the canvas window became ${w2}x$h2"
    done
    xprop -id "$canvas" WM_NORMAL_HINTS | grep -q "program specified minimum size: $w by $h" ||
        fail "the canvas window has no minimum size of ${w}x$h: $(xprop -id "$canvas" WM_NORMAL_HINTS | tr '\n' ' ')"
    step "the canvas window keeps its client of ${w}x$h"
    shot canvas

    # --- 終了 of the canvas window ends the program ------------------------------------------
    clickCanvas 4560 0 975 375 # Command2 "終了"
    took=$(waitEnd "$karvoPid" 1000) || fail "the program still runs ${took} ms after the canvas window's 終了"
    step "the canvas window's 終了 ended the program in $took ms"

    # --- 終了 of the main window ends the program at once -------------------------------------
    examplePage
    startKarvo
    clickMain 1560 120 972 372 # Command2 "終了"
    took=$(waitEnd "$karvoPid" 1000) || fail "the program still runs ${took} ms after the main window's 終了"
    step "the main window's 終了 ended the program in $took ms"
    ;;
keys)
    examplePage
    startKarvo
    clickMain 4200 120 975 375 # Command7: size Ｂ, which scrolls both ways
    draw
    read -r w h < <(clientWH "$canvas")
    [ "$w" -eq "$(px 11500)" ] && [ "$h" -eq "$(px 10000)" ] || fail "the canvas window is ${w}x$h, not size B"
    # The client as the screen shows it, as a grey picture.
    grab() { import -window "$canvas" -depth 8 "gray:$work/$1.gray" 2> /dev/null || fail "cannot take a screenshot"; }
    # Whether the page moved by the picture offset of the bars' values $2 $3 (vertical,
    # horizontal) from the first screenshot: the page part below the buttons and right of the
    # vertical bar must match the first one shifted, and not match it unshifted.
    expectShift() {
        python3 - "$work/first.gray" "$work/$1.gray" "$w" "$h" "$tpp" "$2" "$3" 11500 10000 << 'EOF2' || fail "after $1 the page is not where bars of $2, $3 put it"
import sys
a, b = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
w, h, tpp, v, hv = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7])
viewW, viewH = float(sys.argv[8]), float(sys.argv[9])
# DoVScroll / DoHScroll: the picture's top and left in twips (ViewW x ViewH of size B), to pixels.
top = round(-(16840 - viewH) * v / 100 / tpp)
left = round(-(11907 - viewW) * hv / 100 / tpp)
def match(dx, dy):
    same = total = 0
    for y in range(40, h - 10, 3):
        for x in range(30, w - 10, 3):
            sx, sy = x - dx, y - dy          # where this point stood in the first picture
            if 40 <= sy < h and 30 <= sx < w:
                total += 1
                same += a[sy * w + sx] == b[y * w + x]
    return same / max(total, 1)
shifted, unshifted = match(left, top), match(0, 0)
print("   offset %d, %d px: %.3f match shifted, %.3f unshifted" % (left, top, shifted, unshifted))
ok = shifted > 0.99 and (top == 0 and left == 0 or unshifted < 0.97)
sys.exit(0 if ok else 1)
EOF2
    }
    grab first
    shot first
    overPage() { xdotool mousemove "$((canvasX + w / 2))" "$((canvasY + h / 2))"; }
    overPage
    xdotool click 5 && sleep 0.3 && grab wheel
    step "wheel down one notch"; expectShift wheel 6 0
    xdotool keydown shift click 5 keyup shift && sleep 0.3 && grab shiftwheel
    step "Shift+wheel down one notch"; expectShift shiftwheel 6 15
    xdotool key Next && sleep 0.3 && grab pagedown
    step "PageDown"; expectShift pagedown 26 15
    xdotool key Down Down Right && sleep 0.3 && grab arrows
    step "Down, Down, Right"; expectShift arrows 30 20
    xdotool key End && sleep 0.3 && grab end
    step "End"; expectShift end 100 20
    shot end
    xdotool key Home Left Left Left Left && sleep 0.3 && grab home
    step "Home, Left x4"; expectShift home 0 0
    xdotool key Escape
    waitGone "^KVO Canvas$" || fail "Esc did not close the canvas window"
    [ -n "$(waitWindow "ＫＡＲＶＯ" 50)" ] || fail "Esc did not bring the main window back"
    step "Esc went back to the main window"
    ;;
drop)
    examplePage
    startKarvo
    # Drags from the drag source onto the screen point $1 $2; the rest are the source's
    # arguments (the files, --move). Prints what the target took: copied, moved, linked, refused.
    dragTo() {
        local toX=$1 toY=$2
        shift 2
        : > "$work/source.log"
        XDG_RUNTIME_DIR="$work/runtime" "$dragSource" "$@" > "$work/source.log" 2>&1 &
        local sourcePid=$!
        pids+=($sourcePid)
        local source
        source=$(waitWindow "^karvo drag source$")
        [ -n "$source" ] || fail "the drag source did not appear"
        local sx sy
        read -r sx sy < <(clientXY "$source")
        xdotool mousemove $((sx + 100)) $((sy + 60)) mousedown 1
        local i
        for i in $(seq 1 12); do
            xdotool mousemove $((sx + 100 + (toX - sx - 100) * i / 12)) $((sy + 60 + (toY - sy - 60) * i / 12))
            sleep 0.05
        done
        # A loaded machine answers the drag's position messages late: linger over the target,
        # moving a little, before the drop.
        for i in 1 2 3 4; do
            sleep 0.25
            xdotool mousemove $((toX + i % 2)) "$toY"
        done
        sleep 0.3
        xdotool mouseup 1
        # The target asks the source for the data when it takes the drop, after the source's
        # drag has ended: the source stays until the target says it has finished.
        for _ in $(seq 150); do grep -q "drop finished" "$work/source.log" && break; sleep 0.1; done
        sed 's/^/   source: /' "$work/source.log" >&2
        grep -q "drop finished" "$work/source.log" || fail "the target did not finish the drop within 15 s"
        stop "$sourcePid"
        sed -n 's/^drop \(copied\|moved\|linked\|refused\)$/\1/p' "$work/source.log"
    }
    # Screen point of the middle of a control given in twips (left top width height).
    mainPoint() { echo "$((mainX + $(px "$1 + $3 / 2"))) $((mainY + $(px "$2 + $4 / 2")))"; }
    line() { sed -n "$2p" "$work/data/karvo/$1" | tr -d '\r'; }
    # A copy of slot C's format file, with a space in its name (a %20 in the dropped URL).
    cp "$examples/3_ripple.dat" "$work/ripple copy.dat"
    clickMain 120 5040 3855 270 # Text31 armed (a comment box)
    # What is dropped where, what the window takes, and the stock file line that shows it.
    cases=(
        # case | target (twips) | source arguments (by commas) | taken | stock file | line | holds
        "a file on the numeric box Text22 while Text31 is armed|120 3240 3855 270|$examples/1_hill_z.dat|copied|stock2.txt|5|$examples/1_hill_z.dat"
        "a move proposed on the format box Text13 is taken as a copy|120 1440 3855 270|--move,$work/ripple copy.dat|copied|stock1.txt|6|$work/ripple copy.dat"
        "a file on the window beside the boxes goes to the armed Text31|120 4800 2295 255|$examples/2_saddle.txt|copied|stock3.txt|4|$examples/2_saddle.txt"
        "a file on the window with no box armed is refused|120 4800 2295 255|$examples/4_sinc.txt|refused|stock3.txt|4|$examples/2_saddle.txt"
    )
    for c in "${cases[@]}"; do
        IFS='|' read -r what target args want _ _ _ <<< "$c"
        step "$what"
        IFS=, read -ra sourceArgs <<< "$args"
        read -r tx ty < <(mainPoint $target)
        took=$(dragTo "$tx" "$ty" "${sourceArgs[@]}")
        [ "$took" = "$want" ] || fail "$what: the window's answer was '${took}', not $want"
    done
    shot dropped
    # The drawing run writes the boxes to the stock files: what the drops put there.
    draw
    for c in "${cases[@]}"; do
        IFS='|' read -r what _ _ _ file number holds <<< "$c"
        [ "$(line "$file" "$number")" = "$holds" ] ||
            fail "$what: line $number of $file is '$(line "$file" "$number")', not $holds"
    done
    step "the stock files hold the dropped files"
    ;;
printcancel)
    # The print goes to a PDF queue of this test, the program's default printer. A print
    # that can be stopped is drawn into a spool file in the program's temporary folder first.
    startPdfQueue
    longPage 6 400
    mkdir -p "$work/tmp"
    startKarvo PRINTER="$queue" LPDEST="$queue" TMPDIR="$work/tmp" taskset -c "$(oneCore)"
    draw
    xdotool windowactivate "$canvas" 2> /dev/null
    spoolFile() { find "$work/tmp" -name page.pdf 2> /dev/null | head -1; }
    # Esc at several moments of the print: right after the spool file appears, and later,
    # while the page is drawn or its PDF is written. No job reaches the queue.
    for delay in 0 0.3 0.8; do
        clickCanvas 240 0 975 375 # Command1 "印刷"
        started=$(now)
        while [ -z "$(spoolFile)" ] && [ $(($(now) - started)) -lt 20000 ]; do sleep 0.02; done
        spool=$(spoolFile)
        [ -n "$spool" ] || fail "no spool file of the print came into the program's temporary folder within 20 s of 印刷"
        sleep "$delay"
        [ -e "$spool" ] || fail "the print ended within $delay s: not long enough to stop it"
        xdotool key Escape
        pressed=$(now)
        box=$(stoppedBox "印刷の中止" "$pressed" | tail -1)
        shot "printstopped$delay"
        while [ -e "$spool" ] && [ $(($(now) - pressed)) -lt 10000 ]; do sleep 0.02; done
        [ -e "$spool" ] && fail "the print still runs 10 s after Esc"
        step "Esc $delay s into the print stopped it: its spool file was gone $(($(now) - pressed)) ms after the key"
        # Was it stopped, or had it ended? An ended print is handed to the queue.
        sleep 2
        jobs=$(lpstat -W all -o "$queue" 2> /dev/null)
        [ -z "$jobs" ] || fail "the stopped print sent a job: $jobs"
        [ -z "$(find "$work/pdf" -name '*.pdf')" ] || fail "the stopped print came out of the queue: $(ls "$work/pdf")"
        # The Esc that stopped the print does not also go back.
        xdotool windowactivate --sync "$box" 2> /dev/null
        xdotool key Return
        waitGone "^印刷の中止$" || fail "the box '印刷の中止' did not close on Return"
        [ -n "$(waitWindow "^KVO Canvas$" 5)" ] || fail "the canvas window is gone after the stopped print"
        step "no job reached queue $queue"
    done

    # The same print, not stopped, comes out of the queue: the queue works, and only this job.
    clickCanvas 240 0 975 375 # Command1 "印刷"
    started=$(now)
    while [ -z "$(spoolFile)" ] && [ $(($(now) - started)) -lt 20000 ]; do sleep 0.02; done
    spool=$(spoolFile)
    spooled=$(now)
    while [ -n "$spool" ] && [ -e "$spool" ] && [ $(($(now) - spooled)) -lt 120000 ]; do sleep 0.02; done
    step "the whole print took $(($(now) - spooled)) ms in the program"
    pdf=$(waitPdf 120)
    [ -n "$pdf" ] || fail "no PDF came out of queue $queue within 120 s ($(lpstat -o "$queue" 2>&1 | tr '\n' ' '))"
    # The queue takes its jobs in turn: a job of the stopped print would have come out first.
    for _ in $(seq 50); do [ -z "$(lpstat -o "$queue" 2> /dev/null)" ] && break; sleep 0.2; done
    sleep 1
    [ "$(find "$work/pdf" -name '*.pdf' | wc -l)" -eq 1 ] ||
        fail "the queue printed $(ls "$work/pdf" | tr '\n' ' '), not the one print that was not stopped"
    step "the print that was not stopped came out alone: $(basename "$pdf")"
    ;;
copycancel)
    # The copy of six 790 x 790 grids takes seconds on one core.
    longPage 6 790
    startKarvo taskset -c "$(oneCore)"
    draw
    xdotool windowactivate "$canvas" 2> /dev/null
    for delay in 0.1 0.5 1.2; do
        printf 'before' | xclip -selection clipboard
        sleep 0.3
        clickCanvas 1320 0 975 375 # Command5 "MetaFile"
        sleep "$delay"
        title=$(xprop -id "$canvas" _NET_WM_NAME 2> /dev/null)
        xdotool key Escape
        pressed=$(now)
        printf '%s\n' "$title" | grep -qE '"KVO Canvas - MetaFile [0-9]+%（Esc で中止）"$' ||
            fail "$delay s into the copy the canvas window's title is not its progress: $title"
        box=$(stoppedBox "コピーの中止" "$pressed" | tail -1)
        xdotool windowactivate --sync "$box" 2> /dev/null
        xdotool key Return
        waitGone "^コピーの中止$" || fail "the box 'コピーの中止' did not close on Return"
        held=$(timeout 5 xclip -selection clipboard -o 2> /dev/null)
        [ "$held" = before ] || fail "after the stopped copy the clipboard holds '$held', not what it held before"
        [ -n "$(waitWindow "^KVO Canvas$" 5)" ] || fail "the canvas window is gone after the stopped copy"
        step "Esc $delay s into the copy stopped it; the clipboard and the canvas stayed"
    done
    ;;
cancel)
    # Some seconds of drawing on one core even on a fast machine that runs nothing else (the
    # program is held to one core of those it may use: its worker threads would draw the page
    # within a second). Six graphs of 790 x 790 heights (with IPL 40 a line holds at most
    # 32767 points: 799 heights); the key comes half a second after the click, since on an idle
    # machine 700 x 700 was drawn before a key that came after a second and a screenshot.
    longPage 6 790
    startKarvo taskset -c "$(oneCore)"
    clickMain 240 120 975 375 # Command1 "描画開始"
    virtualCanvas=$(waitWindow "^Virtual Canvas$" 100)
    [ -n "$virtualCanvas" ] || fail "the virtual canvas did not appear"
    # The program's processor time, sampled from the start of the run until some seconds after
    # the key: the run has stopped where it stops growing.
    python3 - "$karvoPid" > "$work/cpu.txt" << 'EOF2' &
import sys, time
pid = sys.argv[1]
end = time.time() + 5
while time.time() < end:
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    print(int(time.time() * 1000), int(fields[11]) + int(fields[12]), flush=True)
    time.sleep(0.005)
EOF2
    sampler=$!
    sleep 0.5
    xdotool search --onlyvisible --name "^KVO Canvas$" > /dev/null 2>&1 && fail "the page was drawn within half a second: not long enough to cancel"
    xdotool windowactivate "$virtualCanvas" 2> /dev/null; xdotool key Escape
    pressed=$(now)
    box=""
    while [ $(($(now) - pressed)) -lt 10000 ]; do
        box=$(xdotool search --onlyvisible --name "^描画の中止$" 2> /dev/null | head -1)
        [ -n "$box" ] && break
        sleep 0.01
    done
    took=$(($(now) - pressed))
    shot afteresc
    [ -n "$box" ] || fail "no box says the run was cancelled within 10 s of Esc (windows: $(for id in $(xdotool search --onlyvisible --pid "$karvoPid" 2> /dev/null); do xprop -id "$id" _NET_WM_NAME; done | tr "\n" " "))"
    shot cancelled
    step "Esc stopped the run: the box came $took ms after the key"
    # The run looks at the keys every 50 ms; the measure includes showing the canvas and the
    # box and finding it: 48-244 ms at a load of 40 on 15 cores, up to 810 ms beside the other
    # tests of a ctest run on such a machine. Generous for that. A sanitizer build, several
    # times slower at every line, is given a bound of its own.
    boxBound=${KARVO_E2E_BOX_MS:-1000}
    [ "$took" -le "$boxBound" ] || fail "the box came $took ms after Esc, not within $boxBound ms"
    wait "$sampler"
    # The first moment after the key from which the program takes at most one tick (10 ms) of
    # processor time in 200 ms: showing the canvas and the box is within it, drawing is not.
    stopped=$(python3 - "$work/cpu.txt" "$pressed" << 'EOF2'
import sys
rows = [tuple(map(int, l.split())) for l in open(sys.argv[1]) if l.strip()]
pressed = int(sys.argv[2])
for i, (t, ticks) in enumerate(rows):
    if t < pressed:
        continue
    later = [k for (u, k) in rows[i:] if u >= t + 200]
    if later and later[0] - ticks <= 1:
        print(t - pressed)
        break
else:
    print(-1)
EOF2
)
    [ "$stopped" -ge 0 ] || fail "the program kept drawing for seconds after Esc"
    step "Esc stopped the drawing: the program's processor time stopped growing $stopped ms after the key"
    bound=${KARVO_E2E_STOP_MS:-500}
    [ "$stopped" -le "$bound" ] || fail "the drawing stopped $stopped ms after Esc, not within $bound ms"
    xdotool search --onlyvisible --name "^KVO Canvas$" > /dev/null 2>&1 || fail "the canvas window is not shown after the cancel"
    xdotool key Return
    sleep 0.3
    canvas=$(waitWindow "^KVO Canvas$" 20)
    # The page keeps what was drawn: slot A's corner of the page is not blank.
    import -window "$canvas" -depth 8 "gray:$work/page.gray" 2> /dev/null || fail "cannot take a screenshot"
    read -r w h < <(clientWH "$canvas")
    python3 - "$work/page.gray" "$w" "$h" << 'EOF2' || fail "the canvas shows nothing of the page drawn before the cancel"
import sys
data, w, h = open(sys.argv[1], "rb").read(), int(sys.argv[2]), int(sys.argv[3])
dark = sum(1 for y in range(40, h) for x in range(20, w // 2) if data[y * w + x] < 128)
print("   %d dark pixels in the left half below the buttons" % dark)
sys.exit(0 if dark > 500 else 1)
EOF2
    ;;
esac
echo "PASS: $mode"
