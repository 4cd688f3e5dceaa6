#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the end-to-end tests must leave as they found it, noted before them and compared after
# them (CTest runs it as their fixture): the machine's printers (/etc/cups, byte for byte, and
# what lpstat tells of its scheduler and queues), the user's settings, and its displays: no X
# server, X socket or lock file, CUPS scheduler or work folder that a test noted in the ledger
# outlives the run. The tests are given STATE_DIR/user-home as the HOME and XDG folders of the
# user who runs them: whatever of theirs would go into the user's settings is found there (the
# user's own folders are not compared: other programs of the user's may write there meanwhile).
#
# usage: machine_state.sh before|after STATE_DIR
#   before  notes the state in STATE_DIR, and empties the ledger STATE_DIR/ledger, in which
#           the tests note what they start (KARVO_E2E_LEDGER), and STATE_DIR/user-home
#   after   compares; exit status 1 and every difference printed when the run changed anything
set -u

what=${1:-} state=${2:-}
case "$what" in before | after) ;; *) echo "usage: $0 before|after STATE_DIR" >&2; exit 2 ;; esac
[ -n "$state" ] || { echo "usage: $0 before|after STATE_DIR" >&2; exit 2; }

# Queues named karvo-e2e-NUMBER are those the tests of an older tree added to the machine's
# own scheduler: another run of such a tree on the machine at the same time is not this run's
# doing, and what it leaves is left out of the comparison (this tree's tests name no queue so
# on the machine's scheduler).
older='karvo-e2e-[0-9]+'

# Every file and folder under the folders given, one line each: its path, type, mode and
# owner, and a file's digest (or its size and time where it cannot be read). A CUPS file of
# queues counts without the older tests' queues.
digests() {
    local top file
    for top in "$@"; do
        [ -e "$top" ] || { echo "$top absent"; continue; }
        find "$top" -printf '%p %y %m %u:%g\n' | grep -Ev "/(cups-pdf-)?$older\.(conf|ppd) "
        find "$top" -type f -readable -print0 | grep -zEv "/(cups-pdf-)?$older\.(conf|ppd)\$" |
            while IFS= read -r -d '' file; do
                case "$file" in
                    */printers.conf | */printers.conf.O)
                        sed -E "/^<(Default)?Printer $older>/,/^<\/Printer>/d; /^NextPrinterId /d" "$file" |
                            sha256sum | sed "s|-\$|$file|"
                        ;;
                    *) sha256sum "$file" ;;
                esac
            done
        find "$top" -type f ! -readable -printf '%p %s %T@\n'
    done | LC_ALL=C sort
}

snapshot() {
    echo "== /etc/cups"
    digests /etc/cups
    echo "== the scheduler and queues of the machine (lpstat -r -v -a -d)"
    if command -v lpstat > /dev/null; then
        local out
        timeout 20 lpstat -r -v -a -d 2>&1 | grep -Ev "$older|No destinations added|no system default destination"
    else
        echo "no lpstat"
    fi
}

mkdir -p "$state"
if [ "$what" = before ]; then
    snapshot > "$state/before.txt"
    : > "$state/ledger"
    rm -rf "$state/user-home" && mkdir -p "$state/user-home"
    find /tmp/.X11-unix -maxdepth 1 -name 'X*' -printf '%f\n' 2> /dev/null | LC_ALL=C sort > "$state/x-before.txt"
    echo "noted the machine's printers, settings and displays in $state"
    exit 0
fi

[ -f "$state/before.txt" ] || { echo "FAIL: nothing was noted before the run in $state"; exit 1; }
failed=0
snapshot > "$state/after.txt"
if ! diff -u "$state/before.txt" "$state/after.txt" > "$state/changes.txt"; then
    echo "FAIL: the run changed the machine's printers:"
    cat "$state/changes.txt"
    failed=1
fi
if [ -n "$(find "$state/user-home" -mindepth 1 -print -quit)" ]; then
    echo "FAIL: the tests wrote into the HOME and XDG folders of the user who runs them:"
    find "$state/user-home" -mindepth 1 | sed "s|^$state/user-home|~|"
    failed=1
fi

# Whether process $1 runs the program $2.
runs() { [ "$(cat "/proc/$1/comm" 2> /dev/null)" = "$2" ]; }
xBefore=$(cat "$state/x-before.txt" 2> /dev/null)
while read -r kind value; do
    case "$kind" in
        xvfb) runs "$value" Xvfb && { echo "FAIL: the X server $value of a test still runs"; failed=1; } ;;
        cupsd) runs "$value" cupsd && { echo "FAIL: the CUPS scheduler $value of a test still runs"; failed=1; } ;;
        sway) runs "$value" sway && { echo "FAIL: the Wayland compositor $value of a test still runs"; failed=1; } ;;
        work) [ -e "$value" ] && { echo "FAIL: the work folder $value of a test is still there"; failed=1; } ;;
        display)
            # An X server that ends removes its socket and then its lock file; one that is
            # killed leaves both. The display's number may have been taken again since by a
            # server of someone else: its lock file names a process that runs (while it
            # starts, its socket comes before its lock file).
            grep -qx "X$value" <<< "$xBefore" && continue
            lock=/tmp/.X$value-lock
            [ -e "$lock" ] || continue
            owner=$(tr -dc '0-9' < "$lock" 2> /dev/null)
            if [ -z "$owner" ] || ! kill -0 "$owner" 2> /dev/null || grep -q "^xvfb $owner\$" "$state/ledger"; then
                echo "FAIL: the lock file $lock of the display :$value of a test is still there"
                failed=1
            fi
            ;;
    esac
done < "$state/ledger"
[ "$failed" -eq 0 ] || exit 1
echo "PASS: the machine's printers, the user's settings and the displays are as they were ($(grep -c . "$state/ledger") things of tests noted, all gone)"
