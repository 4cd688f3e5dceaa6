# The set-up every end-to-end test of tests/e2e shares, sourced by its scripts (bash):
# the verdicts, a private work folder with every process it starts ended at exit, an X server
# (Xvfb on a free display) with or without a window manager, the program with a private HOME
# and XDG folders and a page in its stock files, the windows found and clicked by their twips,
# and a cups-pdf queue of its own.
#
# A script sets `mode` (for screenshot names; may be empty) and sources this file; then
#   e2eBegin                       the work folder $work and the clean-up at exit
#   startX [WxH]                   Xvfb on a free display, DISPLAY exported
#   startWindowManager             openbox on it
#   writeStock SLOT... | examplePage   the page of the test
#   startKarvo [VAR=VALUE...]      the program; $main, $mainX, $mainY, $tpp
#   draw                           描画開始; $canvas, $canvasX, $canvasY
# Exit status of a script: 0 passed, 1 failed, 77 skipped; the reason is printed.
# KARVO_E2E_SHOTS=FOLDER keeps screenshots of the screen there.

# --- Verdicts --------------------------------------------------------------------------------
# Logs shown with a failure: the names of files in $work without ".log" (karvo.log as "karvo: ").
failLogs=(karvo)
skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    local log
    for log in "${failLogs[@]}"; do
        [ -f "${work:-}/$log.log" ] && sed "s/^/$log: /" "$work/$log.log"
    done
    exit 1
}
step() { echo "-- $*"; }

# Skips unless every tool named is installed.
needTools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup --test installs it)"
    done
}

# --- The work folder and the clean-up at exit ------------------------------------------------
pids=()     # processes the test started, ended at exit (last first)
groups=()   # process groups the test started, ended at exit before the processes
cleanups=() # commands run first at exit (e.g. removing a CUPS queue)

# Ends process (or group, with a leading "-") $1: asked first, killed if it lingers 5 s.
stop() {
    kill -TERM -- "$1" 2> /dev/null || return 0
    for _ in $(seq 50); do
        kill -0 -- "$1" 2> /dev/null || return 0
        # An ended child of this shell lingers as a zombie until it is waited for.
        [ "${1:0:1}" != - ] && grep -q '^State:.*Z' "/proc/$1/status" 2> /dev/null && return 0
        sleep 0.1
    done
    kill -KILL -- "$1" 2> /dev/null
}
e2eCleanup() {
    local i
    for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}"; done
    for ((i = ${#groups[@]} - 1; i >= 0; i--)); do stop "-${groups[i]}"; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop "${pids[i]}"; done
    wait 2> /dev/null
    rm -rf "$work"
}
e2eBegin() {
    work=$(mktemp -d)
    trap e2eCleanup EXIT
    trap 'exit 1' INT TERM HUP
    # The program's private HOME and XDG folders.
    mkdir -p "$work/data" "$work/config" "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
}

shot() {
    if [ -n "${KARVO_E2E_SHOTS:-}" ] && command -v import > /dev/null; then
        mkdir -p "$KARVO_E2E_SHOTS" && import -window root "$KARVO_E2E_SHOTS/${mode:-e2e}-$1.png"
    fi
}

# Milliseconds since the epoch.
now() { date +%s%3N; }
# Waits until process $1 has ended, at most $2 ms; prints how long it took.
waitEnd() {
    local start
    start=$(now)
    while kill -0 "$1" 2> /dev/null; do
        [ $(($(now) - start)) -gt "$2" ] && { echo "$(($(now) - start))"; return 1; }
        # An ended child of this shell is gone once it is waited for.
        if grep -q '^State:.*Z' "/proc/$1/status" 2> /dev/null; then break; fi
        sleep 0.01
    done
    echo $(($(now) - start))
}

# --- X server and window manager -------------------------------------------------------------
# Xvfb on a free display of size $1 (default 1280x1024); DISPLAY is exported. Without
# -noreset the server starts anew whenever its last client leaves (a first xprop, say), and a
# client that connects in that moment is refused: openbox or the program did not start.
startX() {
    Xvfb -displayfd 3 -noreset -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || skip "Xvfb did not start: $(tr '\n' ' ' < "$work/xvfb.log")"
    export DISPLAY=":$(head -1 "$work/display")"
}
# openbox, so that frames, titles, size hints and closes are a real window manager's.
startWindowManager() {
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    skip "openbox did not start: $(tr '\n' ' ' < "$work/openbox.log")"
}

# --- Windows ---------------------------------------------------------------------------------
# The top-left corner of a window's client on the screen. (xdotool's own geometry counts the
# frame twice under a reparenting window manager.)
clientXY() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'; }
clientWH() { xwininfo -id "$1" | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}'; }
# Waits for a shown window whose name matches $1, at most $2 (150) times 0.2 s; prints its id.
waitWindow() {
    local id=""
    for _ in $(seq "${2:-150}"); do
        id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.2
    done
    echo "$id"
}
# Waits until no shown window's name matches $1, at most $2 (50) times 0.1 s.
waitGone() {
    for _ in $(seq "${2:-50}"); do
        xdotool search --onlyvisible --name "$1" > /dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# The window manager's name (_NET_WM_NAME) of window $1, as xprop prints it.
windowName() { xprop -id "$1" _NET_WM_NAME 2> /dev/null; }

# Waits until the clipboard offers $1; prints the targets.
targetsWith() {
    local targets
    for _ in $(seq 50); do
        targets=$(timeout 5 xclip -selection clipboard -t TARGETS -o 2> /dev/null)
        if grep -qx "$1" <<< "$targets"; then
            echo "$targets"
            return 0
        fi
        sleep 0.2
    done
    echo "$targets"
    return 1
}

# --- The program -----------------------------------------------------------------------------
# Writes the stock files: one "format,numeric,comment" per slot A..F (empty for an empty slot;
# missing slots are empty); the file lists show $examples.
writeStock() {
    python3 - "$work/data/karvo" "$examples" "$@" << 'EOF' || fail "cannot write the stock files"
import os, sys
folder, examples, slots = sys.argv[1], sys.argv[2], sys.argv[3:]
# The program keeps its stock files only in a folder no one else may write.
os.makedirs(folder, exist_ok=True)
os.chmod(folder, 0o700)
os.chmod(os.path.dirname(folder), 0o700)
slots = [s.split(",") if s else ["", "", ""] for s in slots] + [["", "", ""]] * (6 - len(slots))
for kind, pattern in enumerate(["*.dat", "*.dat", "*.txt"]):
    lines = ["/", examples, pattern] + [s[kind] if kind < len(s) else "" for s in slots]
    with open(os.path.join(folder, "stock%d.txt" % (kind + 1)), "w", encoding="utf-8", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))
EOF
}
# The example page ($examples/page.args: "A=format,numeric,comment" lines) in the stock files.
examplePage() {
    local slots=() line f out files
    while IFS= read -r line; do
        line=${line%$'\r'}
        [ "${line:1:1}" = "=" ] || continue
        IFS=, read -ra files <<< "${line:2}"
        out=""
        for f in "${files[@]}"; do out+="${out:+,}${f:+$examples/$f}"; done
        slots+=("$out")
    done < "$examples/page.args"
    writeStock "${slots[@]}"
}

karvoPid=""
# Starts the program in $examples with the private folders and the environment assignments
# given, and waits for its main window: $main, its client's corner $mainX $mainY, and the
# screen's twips per pixel $tpp.
startKarvo() {
    (cd "$examples" && exec env -u QT_QPA_PLATFORM HOME="$work/home" XDG_DATA_HOME="$work/data" \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" "$@" "$karvo") \
        > "$work/karvo.log" 2>&1 &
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
    read -r mainX mainY < <(clientXY "$main")
    local mainW
    read -r mainW _ < <(clientWH "$main")
    # The main window's client is 9075 twips wide: that gives the screen's twips per pixel.
    tpp=$(python3 -c "print(9075 / $mainW)")
}
# Twips to the screen's pixels.
px() { python3 -c "print(round(($1) / $tpp))"; }
# Clicks the middle of a control given in twips (left top width height) of the window whose
# client starts at $1 $2.
clickAt() { xdotool mousemove "$(($1 + $(px "$3 + $5 / 2")))" "$(($2 + $(px "$4 + $6 / 2")))" click 1; }
clickMain() { clickAt "$mainX" "$mainY" "$@"; }
clickCanvas() { clickAt "$canvasX" "$canvasY" "$@"; }
# 描画開始, and waits for the canvas window: $canvas and its client's corner $canvasX $canvasY.
draw() {
    clickMain 240 120 975 375 # Command1 "描画開始"
    canvas=$(waitWindow "^KVO Canvas$" 300)
    [ -n "$canvas" ] || fail "the canvas window did not appear after 描画開始"
    sleep 0.3
    read -r canvasX canvasY < <(clientXY "$canvas")
    step "canvas window $canvas at $canvasX,$canvasY"
}
# Drags the band on the canvas from client pixel $1 $2 to $3 $4 in five moves.
dragBand() {
    local x1=$1 y1=$2 x2=$3 y2=$4 i
    xdotool mousemove $((canvasX + x1)) $((canvasY + y1)) mousedown 1
    for i in 1 2 3 4 5; do
        xdotool mousemove $((canvasX + x1 + (x2 - x1) * i / 5)) $((canvasY + y1 + (y2 - y1) * i / 5))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
}

# --- A cups-pdf queue of the test's own --------------------------------------------------------
# Adds the queue $queue whose PDFs come out in $work/pdf (removed at exit); starts the CUPS
# scheduler first when it does not run and this test may (root). Skips where CUPS cannot run.
startPdfQueue() {
    local tool old ppd conf reason
    for tool in cupsd lpadmin lpstat lp; do
        command -v "$tool" > /dev/null || skip "$tool is not installed: CUPS cannot run (scripts/setup installs cups)"
    done
    [ -e /usr/lib/cups/backend/cups-pdf ] || skip "the cups-pdf backend is missing (printer-driver-cups-pdf)"
    ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    [ -f "$ppd" ] || skip "the cups-pdf PPD $ppd is missing"
    if ! lpstat -r 2> /dev/null | grep -q "is running"; then
        [ "$(id -u)" -eq 0 ] || skip "the CUPS scheduler is not running, and only root may start it (this test runs as $(id -un))"
        step "starting cupsd"
        cupsd -f < /dev/null > "$work/cupsd.log" 2>&1 &
        cupsdPid=$!
        # Ended at exit unless another test's queue still needs it (it may have found this
        # scheduler running and not started its own); then it outlives this test, which does
        # not wait for it.
        disown "$cupsdPid"
        cleanups+=("othersNeedCups || stop $cupsdPid")
        for _ in $(seq 50); do lpstat -r 2> /dev/null | grep -q "is running" && break; sleep 0.2; done
        lpstat -r 2> /dev/null | grep -q "is running" ||
            skip "cupsd did not start: $(tr '\n' ' ' < "$work/cupsd.log")"
    fi
    # Queues left by runs of a test that were killed before they could remove them.
    for old in $(lpstat -p 2> /dev/null | awk '/^printer karvo-e2e-[0-9]+ /{print $2}'); do
        kill -0 "${old#karvo-e2e-}" 2> /dev/null && continue
        lpadmin -x "$old" 2> /dev/null
        rm -f "/etc/cups/cups-pdf-$old.conf"
    done
    # cups-pdf takes a queue's own settings from /etc/cups/cups-pdf-QUEUE.conf, named by the
    # device URI cups-pdf:/QUEUE; its output folder is ours.
    queue="karvo-e2e-$$"
    mkdir -p "$work/pdf" && chmod 1777 "$work/pdf"
    conf="/etc/cups/cups-pdf-$queue.conf"
    printf 'Out %s\nAnonDirName %s\nLabel 0\n' "$work/pdf" "$work/pdf" 2> /dev/null > "$conf" ||
        { queue=""; skip "cannot write $conf: setting up a cups-pdf queue needs root (this test runs as $(id -un))"; }
    cleanups+=("rm -f '$conf'")
    if ! lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" > "$work/lpadmin.log" 2>&1; then
        reason=$(tr '\n' ' ' < "$work/lpadmin.log")
        queue=""
        skip "lpadmin cannot add a cups-pdf queue: $reason"
    fi
    cleanups+=("lpadmin -x '$queue' 2> /dev/null")
    step "queue $queue prints into $work/pdf"
}
# Whether a queue of another test that still runs is there.
othersNeedCups() {
    local other
    for other in $(lpstat -p 2> /dev/null | awk '/^printer karvo-e2e-[0-9]+ /{print $2}'); do
        [ "$other" != "$queue" ] && kill -0 "${other#karvo-e2e-}" 2> /dev/null && return 0
    done
    return 1
}
# Waits at most $1 s for a PDF from the queue; prints its path.
waitPdf() {
    local pdf=""
    for _ in $(seq $(($1 * 5))); do
        pdf=$(find "$work/pdf" -name '*.pdf' -size +0 2> /dev/null | head -1)
        [ -n "$pdf" ] && break
        sleep 0.2
    done
    echo "$pdf"
}
