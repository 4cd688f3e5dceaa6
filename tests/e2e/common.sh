# SPDX-License-Identifier: MIT
# The set-up every end-to-end test of tests/e2e shares, sourced by its scripts (bash):
# the verdicts, a private work folder with every process it starts ended at exit, an X server
# (Xvfb on a free display) with or without a window manager, the program with a private HOME
# and XDG folders and a page in its stock files, the windows found and clicked by their twips,
# and a print queue on a CUPS scheduler of its own. Nothing of the machine's is changed: its
# printers, its settings (the script and all it starts have a HOME and XDG folders of their own)
# and its displays; tests/e2e/machine_state.sh checks that after a run.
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
cleanups=() # commands run first at exit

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
    # The private HOME and XDG folders: the program's, and those of every other program the
    # test starts (the window manager, LibreOffice, the clipboard's tools keep files there).
    mkdir -p "$work/data" "$work/config" "$work/runtime" "$work/home" "$work/cache" "$work/state" &&
        chmod 700 "$work/runtime"
    export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
        XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
    ledger work "$work"
}
# Notes a work folder, X server or CUPS scheduler of this test in $KARVO_E2E_LEDGER (when set)
# for the check after the run that none outlived its test (tests/e2e/machine_state.sh).
ledger() {
    [ -z "${KARVO_E2E_LEDGER:-}" ] || echo "$1 $2" >> "$KARVO_E2E_LEDGER"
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
    ledger xvfb "${pids[-1]}"
    ledger display "$(head -1 "$work/display")"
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
# screen's twips per pixel $tpp. The program speaks Japanese (the C locale) unless the
# assignments name another language; $mainCaption is its main window's caption then.
startKarvo() {
    (cd "$examples" && exec env -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES \
        LANG=C.UTF-8 HOME="$work/home" XDG_DATA_HOME="$work/data" \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" "$@" "$karvo") \
        > "$work/karvo.log" 2>&1 &
    karvoPid=$!
    pids+=($karvoPid)
    main=""
    for _ in $(seq 150); do
        kill -0 "$karvoPid" 2> /dev/null || fail "the program ended at start-up"
        main=$(xdotool search --onlyvisible --name "${mainCaption:-ＫＡＲＶＯ}" 2> /dev/null | head -1)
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

# --- A print queue on a CUPS scheduler of the test's own ---------------------------------------
# Starts a CUPS scheduler of the test's own and the queue $queue on it, the PDFs of whose jobs
# come out in $work/pdf, named after the job ("KARVO - 1_hill.dat" as KARVO_-_1_hill.dat-N.pdf).
# The scheduler keeps its configuration, spool, logs and state in $work/cups and listens only
# on the socket $work/cups/cups.sock; CUPS_SERVER names it for lp, lpstat and lpadmin here and
# for the program (Qt's print support asks libcups, which honours it). The machine's own
# scheduler, queues and /etc/cups are neither asked nor touched. Skips where CUPS cannot run.
startPdfQueue() {
    local tool cups reason
    for tool in cupsd lpadmin lpstat lp; do
        command -v "$tool" > /dev/null || skip "$tool is not installed: CUPS cannot run (scripts/setup installs cups)"
    done
    [ -x /usr/lib/cups/daemon/cups-exec ] || skip "/usr/lib/cups/daemon/cups-exec is missing: CUPS cannot run"
    cups="$work/cups"
    mkdir -p "$cups/bin/backend" "$cups/etc" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log" "$work/pdf"
    # The scheduler runs its helpers as the user lp when it runs as root: they pass through here.
    chmod 711 "$work" && chmod 1777 "$work/pdf"
    # Its programs are the machine's, but for the one backend: the queue's device.
    local dir
    for dir in daemon filter cgi-bin notifier monitor driver; do
        [ -e "/usr/lib/cups/$dir" ] && ln -s "/usr/lib/cups/$dir" "$cups/bin/$dir"
    done
    # The backend karvo-pdf: the job's document (a PDF: the queue takes PDF as it is) into
    # the folder its device URI names, written beside and renamed when complete. Mode 0700:
    # the scheduler runs it as root, who may write there whichever user the scheduler is.
    cat > "$cups/bin/backend/karvo-pdf" << 'EOF2'
#!/bin/sh
# The e2e tests' PDF queue: the job's document as it came, named after the job.
if [ $# -eq 0 ]; then echo 'direct karvo-pdf "Unknown" "KARVO e2e PDF queue"'; exit 0; fi
folder=${DEVICE_URI#karvo-pdf:}
name=$(printf '%s' "$3" | tr -c 'A-Za-z0-9._-' '_')
part="$folder/.$name-$1.part"
if [ -n "${6:-}" ]; then cat -- "$6"; else cat; fi > "$part" || exit 1
mv -f -- "$part" "$folder/$name-$1.pdf"
EOF2
    chmod 700 "$cups/bin/backend/karvo-pdf"
    # The queue's model: that of cups-pdf where it is installed (the program then sees the
    # printer it sees on a desktop with a PDF printer), else a PDF printer of A4 and Letter at
    # 300 dpi of the test's own; either takes PDF as it is, without a filter.
    local model=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
    if [ -f "$model" ]; then
        { cat "$model"; echo '*cupsFilter: "application/pdf 0 -"'; } > "$cups/karvo-pdf.ppd"
    else
        cat > "$cups/karvo-pdf.ppd" << 'EOF2'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KARVOPDF.PPD"
*Manufacturer: "KARVO"
*Product: "(KARVO e2e PDF queue)"
*ModelName: "KARVO e2e PDF queue"
*ShortNickName: "KARVO e2e PDF queue"
*NickName: "KARVO e2e PDF queue"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 -"
*HWMargins: 0 0 0 0
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 100 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 100 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 100 AnySetup *Resolution
*DefaultResolution: 300dpi
*Resolution 300dpi/300 dpi: "<</HWResolution[300 300]>>setpagedevice"
*CloseUI: *Resolution
EOF2
    fi
    # Every file and folder the scheduler reads or writes is in $cups; it listens on no port.
    cat > "$cups/cups-files.conf" << EOF2
ServerRoot $cups/etc
ServerBin $cups/bin
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
Printcap $cups/state/printcap
FileDevice No
EOF2
    cat > "$cups/cupsd.conf" << EOF2
Listen $cups/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel warn
MaxLogSize 0
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF2
    export CUPS_SERVER="$cups/cups.sock"
    step "starting a CUPS scheduler of this test's own on $CUPS_SERVER"
    cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" < /dev/null > "$work/cupsd.log" 2>&1 &
    pids+=($!)
    ledger cupsd "$!"
    for _ in $(seq 100); do lpstat -r 2> /dev/null | grep -q "is running" && break; sleep 0.1; done
    lpstat -r 2> /dev/null | grep -q "is running" ||
        skip "cupsd did not start: $(cat "$work/cupsd.log" "$cups/log/error_log" 2> /dev/null | tr '\n' ' ')"
    queue="karvo-e2e"
    if ! lpadmin -p "$queue" -E -v "karvo-pdf:$work/pdf" -P "$cups/karvo-pdf.ppd" > "$work/lpadmin.log" 2>&1; then
        reason=$(cat "$work/lpadmin.log" "$cups/log/error_log" 2> /dev/null | tr '\n' ' ')
        queue=""
        skip "lpadmin cannot add a queue to this test's own scheduler: $reason"
    fi
    step "queue $queue prints into $work/pdf"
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
