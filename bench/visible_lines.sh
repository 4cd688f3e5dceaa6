#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Visible lines against painted lines: for a table of hard surfaces, the example page and the
# benchmark page, both line modes of karvo-render are rasterised at 200 dpi (the screen
# target drawn at 200 dpi, the SVG through rsvg-convert, the PDF through pdftoppm) and their
# ink compared pixel by pixel (karvo_ink_compare: ink of one picture with no ink of the other
# within one pixel); then the benchmark page's sizes, times and peak memory in both modes,
# timed in pairs (painted and visible one after the other, the order turned each round) with
# the machine's load beside them.
# See docs/benchmarks.md.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
shared="$repo/../shared/bench"
build="$repo/build"
out="$repo/build/visible-lines"
sizes="200 400"
ink_sizes=""
runs=3
timed=1

usage() {
  cat <<EOF
usage: bench/visible_lines.sh [options]

  --shared DIR   folder with make_page.py (default: ../shared/bench beside the repository)
  --build DIR    build folder holding karvo-render and karvo_ink_compare (default: build)
  --out DIR      where the pages, pictures and summary.md go (default: build/visible-lines)
  --sizes "N..." benchmark page sizes for the size, time and memory table
                 (default: "$sizes"; add 800 and 1600 for the large pages)
  --ink-sizes "N..."
                 benchmark page sizes whose ink is compared (default: those of --sizes up
                 to 800: the painted SVG at 1600 is 1.3 GB)
  --runs R       timed pairs of runs per output (default: $runs)
  --no-times     only the ink comparison and the sizes
EOF
}

while [ $# -gt 0 ]; do
  case "$1" in
    --shared) shared=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --ink-sizes) ink_sizes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --no-times) timed=0; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "visible_lines.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

if [ -z "$ink_sizes" ]; then
  for n in $sizes; do [ "$n" -gt 800 ] || ink_sizes+="$n "; done
fi
render="$build/src/app/karvo-render"
compare="$build/tests/karvo_ink_compare"
missing=()
for tool in python3 rsvg-convert pdftoppm; do command -v "$tool" > /dev/null || missing+=("$tool"); done
[ -x /usr/bin/time ] || missing+=("/usr/bin/time (package time)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "visible_lines.sh: missing ${missing[*]}; scripts/setup installs them" >&2
  exit 2
fi
for exe in "$render" "$compare"; do
  [ -x "$exe" ] || { echo "visible_lines.sh: no $exe; build the project first" >&2; exit 2; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$out/runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The hard surfaces: one folder per case with its format, numeric and comment files and the
# slot arguments of its page.
python3 - "$out/hard" <<'EOF'
import math, os, sys

root = sys.argv[1]
FORMAT = """hard surface
{title}
Lx, Ly, Lz, OffX, OffY, CmtSize, FNT
{lx}, {ly}, {lz}, {offx}, {offy}, {cmt}, 0
FXD, FYD, LWD, IPL, LDR
{fxd}, {fyd}, {lwd}, {ipl}, {ldr}
X numbers
XNumSize, XND, XMN, XMX
3.5, 0, 0, 10
YNumSize, YND, YMN, YMX
3.5, 0, 0, 10
ZNumSize, ZND, ZMN, ZMX
3.5, 1, {zmn}, {zmx}
labels
XLabSize, XLabel
4, "X"
YLabSize, YLabel
4, "Y"
ZLabSize, ZLabel
4, "Z"
"""


def grid(n, m, f):
    return [[f(i, j) for i in range(n)] for j in range(m)]


def saddle(i, j, n=17):
    x, y = i / (n - 1) - 0.5, j / (n - 1) - 0.5
    return x * x - y * y


def spikes(i, j):
    return 1.0 if (i * 7 + j * 3) % 11 == 0 else 0.0


def step(i, j):
    return 1.0 if i >= 8 else 0.0


def ripple(i, j):
    return math.sin(i / 2.0) * math.cos(j / 3.0)


CASES = {
    # name: (grid function, XN, YN, format values)
    "crossings": (saddle, 17, 17, dict(ipl=3)),
    "tangent-rows": (lambda i, j: (i - 8) ** 2 / 64.0, 17, 9, dict(ipl=3)),
    "flat": (lambda i, j: 0.5, 9, 9, dict(zmn=0, zmx=1)),
    "flat-edge-on": (lambda i, j: 0.5, 9, 9, dict(zmn=0, zmx=1, fxd=0, fyd=0)),
    "spikes-ipl0": (spikes, 23, 19, dict(ipl=0)),
    "walls-ipl0": (step, 16, 12, dict(ipl=0, fxd=80, fyd=5)),
    "fxd0-fyd0": (ripple, 15, 15, dict(fxd=0, fyd=0)),
    "fxd89.9-fyd0": (ripple, 15, 15, dict(fxd=89.9, fyd=0)),
    "fxd0-fyd89.9": (ripple, 15, 15, dict(fxd=0, fyd=89.9)),
    "fxd89.9-fyd89.9": (ripple, 15, 15, dict(fxd=89.9, fyd=89.9)),
    "ldr-1": (ripple, 15, 15, dict(ldr=-1)),
    "ldr-2": (ripple, 15, 15, dict(ldr=-2)),
    "ldr2-lwd3": (ripple, 15, 15, dict(ldr=2, lwd=3)),
    "outside-range": (lambda i, j: 4 * ripple(i, j), 15, 15, dict(zmn=-1, zmx=1)),
}

for name, (f, n, m, values) in CASES.items():
    d = os.path.join(root, name)
    os.makedirs(d, exist_ok=True)
    v = dict(title=name, lx=60, ly=35, lz=30, offx=0, offy=5, cmt=0, fxd=30, fyd=20, lwd=1,
             ipl=3, ldr=1, zmn=0, zmx=0)
    v.update(values)
    with open(os.path.join(d, "f.dat"), "w", encoding="utf-8", newline="\r\n") as fh:
        fh.write(FORMAT.format(**v))
    with open(os.path.join(d, "z.dat"), "w", newline="\r\n") as fh:
        fh.write(f"{n} {m}\n")
        for row in grid(n, m, f):
            fh.write(" ".join("%.6g" % z for z in row) + "\n")
    with open(os.path.join(d, "slots.args"), "w") as fh:
        fh.write(f"A={d}/f.dat,{d}/z.dat\n")

# Overlapping slots: B reaches far left over A; and a surface of row 2 rising out of its box
# over the comments of row 1.
d = os.path.join(root, "overlapping-slots")
os.makedirs(d, exist_ok=True)
for k, (offx, offy, f, zmx) in enumerate([(0, 5, ripple, 0), (-60, 15, saddle, 0),
                                          (0, 0, lambda i, j: 3 * ripple(i, j), 1)], 1):
    v = dict(title="overlap", lx=60, ly=35, lz=30, offx=offx, offy=offy, cmt=3.5, fxd=30,
             fyd=20, lwd=1, ipl=3, ldr=1, zmn=-1 if zmx else 0, zmx=zmx)
    with open(os.path.join(d, f"f{k}.dat"), "w", encoding="utf-8", newline="\r\n") as fh:
        fh.write(FORMAT.format(**v))
    with open(os.path.join(d, f"z{k}.dat"), "w", newline="\r\n") as fh:
        fh.write("15 15\n")
        for row in grid(15, 15, f):
            fh.write(" ".join("%.6g" % z for z in row) + "\n")
    with open(os.path.join(d, f"c{k}.txt"), "w", encoding="utf-8", newline="\r\n") as fh:
        fh.write("重なる枠の下の注釈。\nもう一行の注釈、長めに書いておく。\n")
with open(os.path.join(d, "slots.args"), "w") as fh:
    fh.write("\n".join(f"{s}={d}/f{k}.dat,{d}/z{k}.dat,{d}/c{k}.txt"
                       for s, k in (("A", 1), ("B", 2), ("C", 3))) + "\n")
EOF

# The example page and the benchmark pages.
mkdir -p "$out/example"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  slot=${line%%=*}
  files=${line#*=}
  echo "$slot=$repo/examples/${files//,/,$repo/examples/}"
done < "$repo/examples/page.args" > "$out/example/slots.args"
for n in $(printf '%s\n' $sizes $ink_sizes | sort -nu); do
  python3 "$shared/make_page.py" "$out/pages" "$n" 3
  mkdir -p "$out/bench$n"
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    slot=${line%%=*}
    files=${line#*=}
    echo "$slot=$out/pages/$n/${files//,/,$out/pages/$n/}"
  done < "$out/pages/$n/slots.args" > "$out/bench$n/slots.args"
done

# Ink of both modes for every page and output.
ink="$out/ink.md"
{
  echo "| page | output | ink painted | ink visible | painted only | visible only | ‰ |"
  echo "|---|---|---|---|---|---|---|"
} > "$ink"
pages=()
for d in "$out"/hard/*/; do pages+=("$d"); done
pages+=("$out/example/")
for n in $ink_sizes; do pages+=("$out/bench$n/"); done
for d in "${pages[@]}"; do
  name=$(basename "$d")
  mapfile -t slots < "$d/slots.args"
  for mode in painted visible; do
    "$render" --lines "$mode" --screen-dpi 200 -o "$d/$mode.png" "${slots[@]}" 2> /dev/null || true
    "$render" --lines "$mode" -o "$d/$mode.svg" "${slots[@]}" 2> /dev/null || true
    "$render" --lines "$mode" -o "$d/$mode.pdf" "${slots[@]}" 2> /dev/null || true
    rsvg-convert -d 200 -p 200 -b white "$d/$mode.svg" -o "$d/$mode-svg.png"
    pdftoppm -r 200 -aa no -aaVector no -png -singlefile "$d/$mode.pdf" "$d/$mode-pdf"
  done
  for kind in png svg pdf; do
    suffix=""
    [ "$kind" = png ] || suffix="-$kind"
    read -r _ a b _ pa _ pb _ pm < <("$compare" "$d/painted$suffix.png" "$d/visible$suffix.png" \
      --diff "$d/diff$suffix.png" 2> /dev/null | head -1)
    echo "| $name | $kind | $a | $b | $pa | $pb | $pm |" >> "$ink"
  done
done
cat "$ink"

# Sizes, times and peak memory of the benchmark pages. Each round runs both modes one after
# the other, the order turned each round, so that both see the same load; the times are the
# medians of the rounds, the ratio the median of the rounds' ratios.
load() { cut -d' ' -f1 /proc/loadavg; }
sizes_md="$out/sizes.md"
{
  echo "| N | output | painted bytes | visible bytes | painted s | visible s | visible / painted | painted MiB | visible MiB | load |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
} > "$sizes_md"
for n in $sizes; do
  d="$out/bench$n"
  mapfile -t slots < "$d/slots.args"
  for kind in svg pdf wmf png; do
    load_before=$(load)
    rounds=1
    [ "$timed" = 0 ] || rounds=$runs
    : > "$d/$kind.times"
    for ((r = 0; r < rounds; r++)); do
      order="painted visible"
      [ $((r % 2)) = 0 ] || order="visible painted"
      for mode in $order; do
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$d/$kind.mem" \
          "$render" --lines "$mode" -o "$d/run-$mode.$kind" "${slots[@]}"
        stop=$(date +%s%N)
        echo "$mode $(((stop - start) / 1000)) $(tail -1 "$d/$kind.mem")" >> "$d/$kind.times"
      done
    done
    row=$(python3 - "$d/$kind.times" "$timed" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
timed = sys.argv[2] == "1"
t = {m: [int(r[1]) / 1e6 for r in rows if r[0] == m] for m in ("painted", "visible")}
mem = {m: max(int(r[2]) for r in rows if r[0] == m) // 1024 for m in ("painted", "visible")}
ratios = [v / p for p, v in zip(t["painted"], t["visible"]) if p > 0]
if timed:
    print("%.3f | %.3f | %.2f | %d | %d" % (statistics.median(t["painted"]), statistics.median(t["visible"]),
                                           statistics.median(ratios) if ratios else float("nan"),
                                           mem["painted"], mem["visible"]))
else:
    print("- | - | - | %d | %d" % (mem["painted"], mem["visible"]))
PY
)
    echo "| $n | $kind | $(stat -c %s "$d/run-painted.$kind") | $(stat -c %s "$d/run-visible.$kind") | $row | $load_before-$(load) |" >> "$sizes_md"
  done
done
cat "$sizes_md"
cat "$ink" <(echo) "$sizes_md" > "$out/summary.md"
echo "pictures, differences (diff*.png: painted only red, visible only blue) and summary.md: $out"
