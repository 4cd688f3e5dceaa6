#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The windows in the user's language, under a real X server (Xvfb) with openbox: the main
# window, the help window, a message box about a data file and the canvas window, their
# titles as the window manager shows them, and screenshots of each (KARVO_E2E_SHOTS=FOLDER).
#   en   LANG=en_US.UTF-8: English titles
#   c    LANG=C.UTF-8 with LANGUAGE=en: the program's own Japanese titles (LANGUAGE counts for
#        nothing under the C locale). A Japanese locale is not tried here: a machine of the
#        tests has none installed, and X would see its titles through the C locale.
#
# usage: language_e2e.sh en|c KARVO EXAMPLES
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
set -u

mode=${1:-} karvo=${2:-} examples=${3:-}
. "$(dirname "$0")/common.sh"

case "$mode" in
en) locale=(LANG=en_US.UTF-8) mainTitle="KARVO 1.04" helpTitle="How to use KARVO" ;;
c) locale=(LANG=C.UTF-8 LANGUAGE=en) mainTitle="ＫＡＲＶＯ １．０４" helpTitle="KARVOの使い方" ;;
*) echo "usage: $0 en|c KARVO EXAMPLES" >&2; exit 2 ;;
esac
[ -x "$karvo" ] || fail "no program at $karvo"
[ -f "$examples/page.args" ] || fail "no example page in $examples"
karvo=$(realpath "$karvo") examples=$(realpath "$examples")
needTools Xvfb openbox xdotool xwininfo xprop python3

e2eBegin
startX 1600x1200
startWindowManager
step "X server $DISPLAY with openbox"

# Slot A with a bad FNT (a box titled " 1st Format Data Error"), slot B as in the examples.
sed 's/^50, 35, 25, 0, 9, 3.5, 0\r$/50, 35, 25, 0, 9, 3.5, 7\r/' "$examples/1_hill.dat" > "$work/bad_fnt.dat"
grep -q "3.5, 7" "$work/bad_fnt.dat" || fail "cannot make a format file with FNT 7"
writeStock "$work/bad_fnt.dat,$examples/1_hill_z.dat,$examples/1_hill.txt" \
    "$examples/2_saddle.dat,$examples/2_saddle_z.dat,$examples/2_saddle.txt"

title() { windowName "$1" | sed 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/'; }

mainCaption="${mainTitle%% *}" startKarvo "${locale[@]}"
[ "$(title "$main")" = "$mainTitle" ] || fail "the main window is titled '$(title "$main")', not '$mainTitle'"
step "main window: $(title "$main")"
sleep 0.3
shot main

# The box about slot A's FNT, then the canvas window.
clickMain 240 120 975 375 # Command1
box=""
for _ in $(seq 150); do
    for id in $(xdotool search --onlyvisible --pid "$karvoPid" 2> /dev/null); do
        [ "$(title "$id")" = "$helpTitle" ] && continue
        xprop -id "$id" WM_TRANSIENT_FOR 2> /dev/null | grep -q "window id" && box=$id
    done
    [ -n "$box" ] && break
    sleep 0.2
done
[ -n "$box" ] || fail "no message box for the FNT of slot A"
sleep 0.3
shot box
[ "$(title "$box")" = " 1st Format Data Error" ] || fail "the box is titled '$(title "$box")'"
step "message box: '$(title "$box")'"
xdotool key --window "$box" Return
canvas=$(waitWindow "^KVO Canvas" 300)
[ -n "$canvas" ] || fail "the canvas window did not appear"
sleep 0.5
shot canvas
step "canvas window: $(title "$canvas")"
# Back from the canvas window (Esc), then the help window (F1).
xdotool key --window "$canvas" Escape
main=$(waitWindow "^${mainTitle%% *}" 50)
[ -n "$main" ] || fail "the main window did not come back from the canvas window"
sleep 0.3
xdotool key --window "$main" F1
help=$(waitWindow "^$helpTitle\$" 50)
[ -n "$help" ] || fail "no help window titled '$helpTitle' after F1"
sleep 0.3
shot help
step "help window: $(title "$help")"
echo "PASS"
