#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hostile inputs through every output: small files that once cost minutes or gigabytes. Each
# input is drawn as slot A beside a good slot B, to PNG (screen), PDF (printer), WMF and SVG
# (metafile) and to a printer PNG, with the time and the peak memory of every run (GNU time),
# and a digest of the visible page: the PNG's pixels, the PDF and SVG rendered to pixels
# (pdftoppm, rsvg-convert) and the WMF's records. With --compare, a second build draws the
# same pages and the digests are compared (the visible page must be the same). The stock
# file rows time the start-up's reading of a 2 GiB stock1.txt (stock_read_bench).
#
#   bench/hostile_inputs.sh [--build DIR] [--compare DIR] [--out DIR] [--timeout S] [--only RE]
#
# The goal is 3 s and 512 MiB per run; see docs/limits.md for the figures.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build"
compare=""
out="$repo/build/hostile-inputs"
limit=600
only=""

usage() {
  cat <<EOF
usage: bench/hostile_inputs.sh [options]

  --build DIR    build folder holding src/app/karvo-render (default: build)
  --compare DIR  a second build folder (or a folder holding karvo-render) to draw the same
                 pages with; its figures are printed beside and the visible pages compared
  --out DIR      where the inputs and the pages go (default: build/hostile-inputs)
  --timeout S    a run longer than S seconds is stopped (default: $limit)
  --only RE      only the inputs whose name matches the extended regular expression RE
EOF
}

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --timeout) limit=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "hostile_inputs.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

renderOf() {  # a build folder or a folder holding karvo-render
  if [ -x "$1/src/app/karvo-render" ]; then echo "$(cd "$1" && pwd)/src/app/karvo-render"
  else echo "$(cd "$1" && pwd)/karvo-render"; fi
}
render=$(renderOf "$build")
other=""
[ -n "$compare" ] && other=$(renderOf "$compare")
for tool in python3 pdftoppm rsvg-convert; do
  command -v "$tool" > /dev/null || { echo "hostile_inputs.sh: $tool is missing" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "hostile_inputs.sh: /usr/bin/time is missing" >&2; exit 2; }

mkdir -p "$out/in" "$out/pages"
out=$(cd "$out" && pwd)
in="$out/in"

# --- The inputs -------------------------------------------------------------------------------
# A good graph for slot A (comments of size 3.5) and for slot B; the hostile file replaces one
# of slot A's files.
format() {  # line1 xlabel free-line-1
  printf '%s\r\nfree\r\nfree\r\n%s\r\nfree\r\n30, 20, 1, 3, 1\r\nfree\r\nfree\r\n' "$3" "$1"
  printf '3.5, 0, 0, 20\r\nfree\r\n3.5, 0, 0, 20\r\nfree\r\n3.5, 1, 0, 1\r\nfree\r\nfree\r\n'
  printf '4, "%s"\r\nfree\r\n4, "Y"\r\nfree\r\n4, "Z"\r\n' "$2"
}
make_inputs() {
  [ -f "$in/done" ] && return
  format "50, 35, 25, 0, 9, 3.5, 0" "X" "free" > "$in/good.dat"
  python3 - "$in" <<'PY'
import sys, math
d = sys.argv[1]
with open(d + '/grid.dat', 'w', newline='') as f:
    n = 21
    f.write(f'{n} {n}\r\n')
    for y in range(n):
        f.write(' '.join('%.4f' % math.exp(-((x - 10) ** 2 + (y - 10) ** 2) / 30) for x in range(n)) + '\r\n')
with open(d + '/good.txt', 'wb') as f: f.write('図 1　山の形。\r\nZ は 0〜1。\r\n'.encode())
with open(d + '/lf_5MiB.txt', 'wb') as f: f.write(b'\n' * (5 << 20))
with open(d + '/crlf_3MiB.txt', 'wb') as f: f.write(b'\r\n' * (3 << 19))
with open(d + '/line_10MB.txt', 'wb') as f: f.write(b'comment ' * (10_000_000 // 8))
PY
  # One X label of 1 MB; a free first line of 200 MB.
  format "50, 35, 25, 0, 9, 3.5, 0" "$(head -c 1000000 /dev/zero | tr '\0' 'x')" "free" > "$in/label_1MB.dat"
  { head -c 200000000 /dev/zero | tr '\0' 'f'; format "50, 35, 25, 0, 9, 3.5, 0" "X" ""; } > "$in/free_200MB.dat"
  touch "$in/done"
}
make_inputs
# One comment line of 10 MB that never repeats itself: random words of 1 to 9 letters.
[ -f "$in/words_10MB.txt" ] || python3 - "$in" <<'PY'
import sys, random
r, out, n = random.Random(12), [], 0
while n < 10_000_000:
    w = ''.join(r.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(r.randint(1, 9))) + ' '
    out.append(w); n += len(w)
open(sys.argv[1] + '/words_10MB.txt', 'w').write(''.join(out)[:10_000_000])
PY
# Labels: 16 MB of one letter; 200 KB of words that never repeat, kana and kanji among them.
[ -f "$in/label_16MB.dat" ] ||
  format "50, 35, 25, 0, 9, 3.5, 0" "$(head -c 16000000 /dev/zero | tr '\0' 'x')" "free" > "$in/label_16MB.dat"
[ -f "$in/label_words_200KB.dat" ] || python3 - "$in" <<'PY'
import sys, random
r, out, n = random.Random(7), [], 0
letters = 'abcdefghijklmnopqrstuvwxyz' * 2 + 'かなカナ漢字軸高さ'
while n < 200_000:
    w = ''.join(r.choice(letters) for _ in range(r.randint(1, 9))) + ' '
    out.append(w); n += len(w.encode())
label = ''.join(out)
lines = ['free', 'free', 'free', '50, 35, 25, 0, 9, 3.5, 0', 'free', '30, 20, 1, 3, 1', 'free',
         'free', '3.5, 0, 0, 20', 'free', '3.5, 0, 0, 20', 'free', '3.5, 1, 0, 1', 'free', 'free',
         '4, "%s"' % label, 'free', '4, "Y"', 'free', '4, "Z"']
open(sys.argv[1] + '/label_words_200KB.dat', 'wb').write('\r\n'.join(lines).encode() + b'\r\n')
PY

# name: slot A's three files
declare -A cases=(
  [comment_lf_5MiB]="good.dat,grid.dat,lf_5MiB.txt"
  [comment_crlf_3MiB]="good.dat,grid.dat,crlf_3MiB.txt"
  [comment_line_10MB]="good.dat,grid.dat,line_10MB.txt"
  [comment_words_10MB]="good.dat,grid.dat,words_10MB.txt"
  [label_1MB]="label_1MB.dat,grid.dat,good.txt"
  [label_16MB]="label_16MB.dat,grid.dat,good.txt"
  [label_words_200KB]="label_words_200KB.dat,grid.dat,good.txt"
  [free_line_200MB]="free_200MB.dat,grid.dat,good.txt"
)
names="comment_lf_5MiB comment_crlf_3MiB comment_line_10MB comment_words_10MB label_1MB label_16MB label_words_200KB
  free_line_200MB"
outputs="png pdf wmf svg printer.png"

# --- Digests of the visible page ----------------------------------------------------------------
visible() {  # file
  case "$1" in
    *.pdf) pdftoppm -r 150 -png "$1" > "$1.pix.png" 2>/dev/null && pixels "$1.pix.png" ;;
    *.svg) rsvg-convert -b white "$1" -o "$1.pix.png" 2>/dev/null && pixels "$1.pix.png" ;;
    *.wmf) python3 - "$1" <<'PY'
# The records that draw: a font's records are dropped with the texts they served when those
# lie outside, so the drawing records and the fonts they use are what the page shows.
import sys, struct, hashlib
data = open(sys.argv[1], 'rb').read()
pos, h = 22 + 18, hashlib.sha256()
table = {}
while pos + 6 <= len(data):
    size, func = struct.unpack('<IH', data[pos:pos + 6])
    if size < 3: break
    rec = data[pos:pos + 2 * size]; pos += 2 * size
    if func == 0x02FB: table['new'] = rec[6:]          # CREATEFONTINDIRECT
    elif func == 0x012D: pass                           # SELECTOBJECT
    elif func in (0x0521, 0x0A32): h.update(b'T' + repr(table.get('new')).encode() + rec[6:])
    elif func not in (0x01F0,): h.update(rec)           # all but DELETEOBJECT
print(h.hexdigest()[:16])
PY
    ;;
    *) pixels "$1" ;;
  esac
}
pixels() { python3 "$repo/bench/png_pixels.py" "$1"; }

# One run: prints "seconds(cpu) MiB status digest".
run() {  # exe name output
  local exe=$1 name=$2 o=$3 tag=$4
  local ext=${o#printer.} page="$out/pages/$name.$tag.$o" target=()
  [ "$o" = printer.png ] && target=(--target printer)
  rm -f "$page"
  local status=0
  (cd "$in" && /usr/bin/time -f '%e %M %U %S' -o "$page.time" timeout "$limit" "$exe" "${target[@]}" \
     -o "$page" "A=${cases[$name]}" "B=good.dat,grid.dat,good.txt" 2> "$page.err" > /dev/null) \
    || status=$?
  local t m u sy
  read -r t m u sy < <(tail -n 1 "$page.time")
  # Elapsed seconds, and the processor seconds in brackets (a loaded machine stretches the
  # first, not the second).
  t="$t($(python3 -c "print(round($u + $sy, 2))"))"
  local digest=-
  [ -s "$page" ] && digest=$(visible "$page")
  printf '%s %s %s %s' "$t" "$((m / 1024))" "$status" "$digest"
  # The pages are large: keep only the digest.
  rm -f "$page" "$page.pix.png"
}

if [ -n "$other" ]; then
  printf '%-20s %-12s %22s   %22s  %s\n' input output "this build: s MiB exit" \
    "compared: s MiB exit" "visible page"
else
  printf '%-20s %-12s %14s %6s %5s  %s\n' input output seconds MiB exit "visible page"
fi
for name in $names; do
  [ -n "$only" ] && ! [[ $name =~ $only ]] && continue
  for o in $outputs; do
    read -r t m s d < <(run "$render" "$name" "$o" new; echo)
    if [ -n "$other" ]; then
      read -r t2 m2 s2 d2 < <(run "$other" "$name" "$o" old; echo)
      same=differs; [ "$d" = "$d2" ] && same=same
      printf '%-20s %-12s %8s %6s %4s   %8s %6s %4s   %s %s\n' "$name" "$o" "$t" "$m" "$s" \
        "$t2" "$m2" "$s2" "$same" "$d"
    else
      printf '%-20s %-12s %14s %6s %5s  %s\n' "$name" "$o" "$t" "$m" "$s" "$d"
    fi
  done
done
