#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's own files (the three stock files and the setting tqrkvo.conf) as the windows
# write them, under a real X server with a window manager, in private XDG folders, with the
# umask 000 of a careless user:
#   links    the stock files and the setting are links someone planted: to a user's file, to a
#            chain of links; 描画開始 and the size button replace each link by a file of the
#            program's own (0600) and leave every link target byte for byte and mode as it was
#   folders  missing folders: the program makes each of them 0700 and its files 0600
#   refused  the setting's name is a folder and the stock folder's name a file: the size
#            button and 描画開始 say so in a box ("設定エラー", "ストックファイルエラー"), the size
#            and the drawing go on, and the folder and the file stay as they were
#
# usage: files_e2e.sh MODE KARVO EXAMPLES
# Exit status: 0 passed, 1 failed, 77 skipped; the reason of a skip or a failure is printed.
set -u

mode=${1:-} karvo=${2:-} examples=${3:-}
. "$(dirname "$0")/common.sh"

case "$mode" in links | folders | refused) ;; *) echo "usage: $0 links|folders|refused KARVO EXAMPLES" >&2; exit 2 ;; esac
[ -x "$karvo" ] || fail "no program at $karvo"
[ -f "$examples/page.args" ] || fail "no example page in $examples"
karvo=$(realpath "$karvo") examples=$(realpath "$examples")
needTools Xvfb openbox xdotool xwininfo xprop python3 stat cmp

e2eBegin
startX 1600x1200
startWindowManager
step "X server $DISPLAY with openbox"
umask 000

# The kind and mode of a path as "kind mode", without following a link.
kindMode() { stat -c '%F %a' -- "$1" 2> /dev/null || echo "missing"; }
# Fails unless $1's kind and mode are $2.
expectKindMode() {
    local got
    got=$(kindMode "$1")
    [ "$got" = "$2" ] || fail "$1 is '$got', not '$2'"
}
# Fails when a file the program writes beside its own (".NAME.XXXXXX.new") is left in $1.
expectNothingBeside() {
    local left
    left=$(find "$1" -maxdepth 1 -name '.*.new' 2> /dev/null)
    [ -z "$left" ] || fail "unfinished files left in $1: $left"
}
# The message boxes (windows transient for another) of the program shown now: "id title" lines.
boxes() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$karvoPid" 2> /dev/null); do
        xprop -id "$id" WM_TRANSIENT_FOR 2> /dev/null | grep -q "window id" || continue
        echo "$id $(windowName "$id" | sed 's/^[^"]*"//; s/"$//')"
    done
}
# Waits at most 10 s for a box titled $1; prints its id.
waitBox() {
    local id title
    for _ in $(seq 50); do
        while read -r id title; do
            [ "$title" = "$1" ] && { echo "$id"; return 0; }
        done < <(boxes)
        sleep 0.2
    done
    return 1
}
# Fails when the program shows a box.
expectNoBox() {
    local shown
    shown=$(boxes)
    [ -z "$shown" ] || fail "the program shows a box: $shown"
}
# Answers box $1 with Return, and waits until it is gone.
answerBox() {
    xdotool windowactivate --sync "$1" > /dev/null 2>&1 || xdotool windowfocus --sync "$1" > /dev/null 2>&1
    xdotool key Return
    for _ in $(seq 50); do
        xwininfo -id "$1" 2> /dev/null | grep -q "IsViewable" || return 0
        sleep 0.1
    done
    fail "the box $1 stays after Return"
}
sizeButton() { clickMain 4200 120 975 375; } # Command7 "サイズ Ａ"
# Waits at most 10 s until $1 is a regular file holding the text $2.
waitFileWith() {
    for _ in $(seq 50); do
        [ -f "$1" ] && [ ! -L "$1" ] && grep -qF -- "$2" "$1" 2> /dev/null && return 0
        sleep 0.2
    done
    fail "$1 did not become a file holding '$2': $(kindMode "$1")"
}

stock=$work/data/karvo
case "$mode" in
links)
    # --- The user's files that the planted links point at ---------------------------------------
    victims=$work/home/victims
    mkdir -p "$victims/deeper"
    printf '# ~/.bashrc\nexport EDITOR=vi\n' > "$victims/bashrc"
    printf '# ~/.profile\nPATH=$HOME/bin:$PATH\n' > "$victims/profile"
    printf '[General]\nkeep=this\n' > "$victims/other.conf"
    chmod 0640 "$victims/bashrc"
    chmod 0604 "$victims/profile"
    chmod 0644 "$victims/other.conf"
    cp -p "$victims/bashrc" "$victims/profile" "$victims/other.conf" "$work/"
    # The page in stock1.txt (its formats); stock2.txt a link to the user's file, stock3.txt a
    # relative link to a link to another; the setting a link to the user's settings file.
    examplePage
    rm -f "$stock/stock2.txt" "$stock/stock3.txt"
    ln -s "$victims/bashrc" "$stock/stock2.txt"
    ln -s ../profile "$victims/deeper/hop"
    ln -s ../../home/victims/deeper/hop "$stock/stock3.txt"
    ln -s "$victims/other.conf" "$work/config/tqrkvo.conf"
    [ "$(cat "$stock/stock3.txt")" = "$(cat "$victims/profile")" ] || fail "the link chain does not lead to the profile"
    step "planted: stock2.txt -> bashrc, stock3.txt -> hop -> profile, tqrkvo.conf -> other.conf"

    startKarvo
    step "main window $main, $tpp twips per pixel"
    sizeButton
    waitFileWith "$work/config/tqrkvo.conf" "frmsize="
    step "size button: $(tr '\n' ' ' < "$work/config/tqrkvo.conf")"
    draw
    sleep 0.5
    shot canvas
    expectNoBox
    for n in 1 2 3; do
        expectKindMode "$stock/stock$n.txt" "regular file 600"
        # What the run kept: the three heads and the six slots, each line ending in CR LF.
        [ "$(grep -c $'\r$' "$stock/stock$n.txt")" -eq 9 ] ||
            fail "stock$n.txt does not hold nine lines: $(od -c "$stock/stock$n.txt" | head -5)"
    done
    grep -qF "$examples" "$stock/stock1.txt" || fail "stock1.txt does not hold the page's formats"
    expectKindMode "$work/config/tqrkvo.conf" "regular file 600"
    # A link at the setting's name is no setting of the program's: what it leads to is not
    # read, so none of it comes into the new file.
    ! grep -qxF "keep=this" "$work/config/tqrkvo.conf" ||
        fail "tqrkvo.conf was read through the link: $(tr '\n' ' ' < "$work/config/tqrkvo.conf")"
    for v in bashrc profile other.conf; do
        cmp -s "$work/$v" "$victims/$v" || fail "the link target $v changed: $(od -c "$victims/$v" | head -3)"
    done
    expectKindMode "$victims/bashrc" "regular file 640"
    expectKindMode "$victims/profile" "regular file 604"
    expectKindMode "$victims/other.conf" "regular file 644"
    expectKindMode "$victims/deeper/hop" "symbolic link 777"
    [ "$(readlink "$victims/deeper/hop")" = ../profile ] || fail "the link in the chain was changed"
    expectNothingBeside "$stock"
    expectNothingBeside "$work/config"
    step "links replaced by the program's own files (0600); their targets unchanged"
    ;;
folders)
    # --- Nothing there yet: every folder is made, none with the umask's 0777 ------------------
    fresh=$work/fresh
    startKarvo XDG_DATA_HOME="$fresh/data" XDG_CONFIG_HOME="$fresh/config"
    step "main window $main, $tpp twips per pixel"
    sizeButton
    waitFileWith "$fresh/config/tqrkvo.conf" "frmsize="
    draw
    sleep 0.5
    expectNoBox
    expectKindMode "$fresh" "directory 700"
    expectKindMode "$fresh/data" "directory 700"
    expectKindMode "$fresh/data/karvo" "directory 700"
    for n in 1 2 3; do expectKindMode "$fresh/data/karvo/stock$n.txt" "regular file 600"; done
    expectKindMode "$fresh/config" "directory 700"
    expectKindMode "$fresh/config/tqrkvo.conf" "regular file 600"
    expectNothingBeside "$fresh/data/karvo"
    expectNothingBeside "$fresh/config"
    step "folders 0700, files 0600 under umask 000"
    ;;
refused)
    # --- Names taken by what the program may not replace: told, and the run goes on -----------
    mkdir "$work/config/tqrkvo.conf"
    echo "a folder of the user" > "$work/config/tqrkvo.conf/note"
    printf 'not a folder\n' > "$work/data/karvo"
    startKarvo
    step "main window $main, $tpp twips per pixel"
    sizeButton
    box=$(waitBox "設定エラー") || fail "no 設定エラー box after the size button; boxes: $(boxes)"
    shot setting-error
    step "the size button shows the box 設定エラー"
    answerBox "$box"
    clickMain 240 120 975 375 # Command1 "描画開始"
    box=$(waitBox "ストックファイルエラー") || fail "no ストックファイルエラー box after 描画開始; boxes: $(boxes)"
    shot stock-error
    # The box comes after the drawing: the canvas window is there.
    canvas=$(waitWindow "^KVO Canvas$" 50)
    [ -n "$canvas" ] || fail "no canvas window beside the ストックファイルエラー box"
    step "描画開始 shows the box ストックファイルエラー over the canvas window"
    answerBox "$box"
    expectKindMode "$work/config/tqrkvo.conf" "directory 777"
    [ "$(cat "$work/config/tqrkvo.conf/note")" = "a folder of the user" ] || fail "the folder's file changed"
    expectKindMode "$work/data/karvo" "regular file 666"
    [ "$(cat "$work/data/karvo")" = "not a folder" ] || fail "the file at the stock folder's name changed"
    expectNothingBeside "$work/config"
    expectNothingBeside "$work/data"
    step "the folder and the file stay as they were"
    ;;
esac
echo "PASS: $mode"
