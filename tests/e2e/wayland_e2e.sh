#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program on Wayland: under sway's headless backend (a compositor with a seat), as an
# unprivileged user where the test runs as root (sway refuses root), keys typed with wtype draw
# the example page, Ctrl+C offers the five types of the metafile and Ctrl+Shift+C the bitmap's,
# and wl-paste reads each of them.
#
# usage: wayland_e2e.sh KARVO EXAMPLES
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
set -u

karvo=${1:-} examples=${2:-}
. "$(dirname "$0")/common.sh"

[ -x "$karvo" ] || fail "no program at $karvo"
[ -f "$examples/page.args" ] || fail "no example page in $examples"
karvo=$(realpath "$karvo") examples=$(realpath "$examples")
needTools sway wtype wl-paste python3
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so > /dev/null 2>&1 ||
    skip "Qt's Wayland plug-in is not installed (qt6-wayland; scripts/setup installs it)"

e2eBegin
failLogs=(karvo sway)
# Who runs the compositor and the program: this user, or nobody where the test runs as root.
as=()
if [ "$(id -u)" -eq 0 ]; then
    needTools setpriv
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 755 "$work"
    chown -R nobody:nogroup "$work/home" "$work/data" "$work/config" "$work/cache" "$work/state" "$work/runtime"
    "${as[@]}" test -x "$karvo" -a -r "$examples/1_hill.dat" ||
        skip "the unprivileged user cannot reach the program or the examples"
fi
runAs() {
    "${as[@]}" env -i PATH=/usr/bin:/bin HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
        XDG_DATA_HOME="$XDG_DATA_HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" \
        XDG_CACHE_HOME="$XDG_CACHE_HOME" XDG_STATE_HOME="$XDG_STATE_HOME" \
        WAYLAND_DISPLAY=wayland-karvo "$@"
}

printf 'output HEADLESS-1 resolution 1600x1200\n' > "$work/sway.conf"
chmod 644 "$work/sway.conf"
# sway names its socket after the first free name; the program and the tools are told it. It
# is started straight (setpriv and env replace themselves), so that the test ends it by its id.
"${as[@]}" env -i PATH=/usr/bin:/bin HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    XDG_CONFIG_HOME="$XDG_CONFIG_HOME" XDG_CACHE_HOME="$XDG_CACHE_HOME" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf" > "$work/sway.log" 2>&1 &
pids+=($!)
ledger sway "$!"
for _ in $(seq 100); do
    socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' -type s 2> /dev/null | head -1)
    [ -n "$socket" ] && break
    sleep 0.1
done
[ -n "$socket" ] || fail "sway did not start"
ln -s "$(basename "$socket")" "$XDG_RUNTIME_DIR/wayland-karvo" 2> /dev/null ||
    fail "cannot name the compositor's socket"
sway=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc*' | head -1)
step "sway on $(basename "$socket")"
windows() { runAs SWAYSOCK="$sway" swaymsg -t get_tree 2> /dev/null | sed -n 's/^ *"name": "\(.*\)",$/\1/p'; }
waitFor() {
    for _ in $(seq "${2:-100}"); do windows | grep -qx "$1" && return 0; sleep 0.1; done
    return 1
}

examplePage
[ "$(id -u)" -eq 0 ] && chown -R nobody:nogroup "$work/data"
(cd "$examples" && exec "${as[@]}" env -i PATH=/usr/bin:/bin HOME="$HOME" \
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" XDG_DATA_HOME="$XDG_DATA_HOME" \
    XDG_CONFIG_HOME="$XDG_CONFIG_HOME" XDG_CACHE_HOME="$XDG_CACHE_HOME" \
    XDG_STATE_HOME="$XDG_STATE_HOME" WAYLAND_DISPLAY=wayland-karvo QT_QPA_PLATFORM=wayland \
    "$karvo") > "$work/karvo.log" 2>&1 &
pids+=($!)
waitFor "ＫＡＲＶＯ １．０４" || fail "the main window did not appear on Wayland"
step "the main window is shown"
# wtype's pause lets the program see its new keyboard before the key. The first button,
# 描画開始, has the focus.
runAs wtype -s 1500 -k space
waitFor "KVO Canvas" 300 || fail "Space on 描画開始 did not draw the page"
step "the page is drawn"

# Every type offered is read whole: the WMF's placeable key, the SVG's root, the bitmaps' marks.
check() { # keys; a type the copy before offered and this one does not ("-": none); then the
    # types that must be offered, each with what its first bytes hold
    local keys=$1 gone=$2
    shift 2
    # shellcheck disable=SC2086
    runAs wtype -s 1500 $keys
    local offered=""
    for _ in $(seq 50); do
        offered=$(runAs timeout 5 wl-paste -l 2> /dev/null)
        printf '%s\n' "$offered" | grep -qxF "${1%%|*}" &&
            ! printf '%s\n' "$offered" | grep -qxF "$gone" && break
        sleep 0.2
    done
    local c type head
    for c in "$@"; do
        type=${c%%|*} head=${c#*|}
        printf '%s\n' "$offered" | grep -qxF "$gone" && fail "'$keys' still offers $gone"
        printf '%s\n' "$offered" | grep -qxF "$type" || fail "'$keys' offers no $type: $(printf '%s ' $offered)"
        runAs timeout 10 wl-paste -n -t "$type" > "$work/pasted" 2> /dev/null || fail "wl-paste cannot read $type"
        python3 - "$work/pasted" "$head" "$type" << 'EOF2' || fail "the bytes of $type are not what it says"
import sys
data, head, kind = open(sys.argv[1], "rb").read(), sys.argv[2], sys.argv[3]
want = bytes.fromhex(head) if all(c in "0123456789abcdef" for c in head) else head.encode()
if len(data) < 100 or (want not in data[:200]):
    print("   %s: %d bytes, starting %r" % (kind, len(data), data[:40]))
    sys.exit(1)
print("   %s: %d bytes" % (kind, len(data)))
EOF2
    done
}
check "-M ctrl -k c -m ctrl" - \
    'application/x-openoffice-wmf;windows_formatname="Image WMF"|d7cdc69a' \
    "image/x-wmf|d7cdc69a" "image/wmf|d7cdc69a" "image/svg+xml|<svg "
# No bitmap beside the metafile: LibreOffice Writer would paste it instead of the vector page.
runAs timeout 5 wl-paste -l 2> /dev/null | grep -qxF image/png && fail "Ctrl+C offers image/png"
step "Ctrl+C offers the four types of the metafile, each readable, and no bitmap"
check "-M ctrl -M shift -k c -m shift -m ctrl" image/x-wmf "image/png|89504e47" "image/bmp|424d"
step "Ctrl+Shift+C offers the bitmap"
echo "PASS"
