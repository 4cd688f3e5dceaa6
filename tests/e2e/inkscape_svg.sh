#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The SVG as Inkscape takes it: the saved page and a selection, read as they are and with the
# viewBox and size dropped (as Inkscape's paste of the clipboard's image/svg+xml drops them),
# give the page's 210 x 297 mm and the selection's size, and a text the selection cuts reaches
# beyond the picture, which its clip path cuts to the selection.
#
# usage: inkscape_svg.sh KARVO_RENDER EXAMPLES
# Exit status: 0 passed, 1 failed, 77 skipped (no Inkscape).
set -u
render=${1:-} examples=${2:-}
fail() { echo "FAIL: $*"; exit 1; }
command -v inkscape > /dev/null || { echo "SKIP: no inkscape (scripts/setup --test installs it)"; exit 77; }
[ -x "$render" ] || fail "no karvo-render at $render"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Inkscape's own settings and caches stay in the test's folders.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
mapfile -t page < "$examples/page.args"
cd "$examples" || fail "no examples at $examples"
"$render" -o "$work/page.svg" "${page[@]}" || fail "karvo-render cannot write the page's SVG"
"$render" --selection 20,30,150,160 -o "$work/selection.svg" "${page[@]}" ||
    fail "karvo-render cannot write the selection's SVG"
# name | file | width mm | height mm
cases=(
    "the whole page|page|210.03|297.04"
    "a selection of 130 x 130 mm|selection|130.00|130.00"
)
for c in "${cases[@]}"; do
    IFS='|' read -r what name wantW wantH <<< "$c"
    sed 's/ viewBox="[^"]*"//; s/ width="[^"]*mm" height="[^"]*mm"//' "$work/$name.svg" > "$work/$name-pasted.svg"
    for file in "$name" "$name-pasted"; do
        timeout 120 inkscape --query-all "$work/$file.svg" > "$work/$file.query" 2> /dev/null ||
            fail "Inkscape cannot read $file.svg"
        # The first group holds the picture; Inkscape gives its box in CSS pixels.
        python3 - "$work/$file.query" "$wantW" "$wantH" "$what ($file.svg)" << 'EOF2' || exit 1
import sys
rows = [l.strip().split(",") for l in open(sys.argv[1]) if l.strip()]
want_w, want_h, what = float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
group = next(r for r in rows if r[0].startswith("g"))
x, y, w, h = (float(v) for v in group[1:5])
mm = 25.4 / 96
got_w, got_h = w * mm, h * mm
print("%s: %.2f x %.2f mm" % (what, got_w, got_h))
if abs(got_w - want_w) > 0.1 or abs(got_h - want_h) > 0.1:
    print("FAIL: %s is %.2f x %.2f mm in Inkscape, not %.2f x %.2f" % (what, got_w, got_h, want_w, want_h))
    sys.exit(1)
if "selection" in what:
    # A text that the selection cuts reaches beyond the picture's box: the clip path cuts it.
    cut = [r[0] for r in rows if r[0].startswith("text") and
           (float(r[1]) < x - 0.5 or float(r[1]) + float(r[3]) > x + w + 0.5 or
            float(r[2]) < y - 0.5 or float(r[2]) + float(r[4]) > y + h + 0.5)]
    if not cut:
        print("FAIL: no text of %s reaches beyond the selection: nothing shows the cut" % what)
        sys.exit(1)
    print("   %d texts reach beyond the selection and are cut to it" % len(cut))
EOF2
    done
done
echo "PASS"
