#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints one digest line per output of the example page and the benchmark page: PNG pixels,
# WMF bytes, SVG text and the inflated PDF streams, for each of the program's targets. Two
# builds that print the same lines draw the same pages; diff the output of two runs.
#
#   bench/output_digest.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
work=${2:-$(mktemp -d)}
mkdir -p "$work"; work=$(cd "$work" && pwd)
render=$(cd "$build" && pwd)/src/app/karvo-render
shared="$repo/../shared/bench"
mkdir -p "$work"

digest() {
  case "$1" in
    *.png) python3 "$repo/bench/png_pixels.py" "$1" ;;
    *.pdf) python3 - "$1" <<'PY'
import sys, re, zlib, hashlib
data = open(sys.argv[1], 'rb').read()
# The deflated streams (pages, fonts), in a sorted order: Qt writes the fonts in no fixed
# order, and the subset tags of their names are random.
parts = []
for m in re.finditer(rb'stream\r?\n', data):
    end = data.find(b'endstream', m.end())
    try: inflated = zlib.decompressobj().decompress(data[m.end():end])
    except zlib.error: continue
    parts.append(hashlib.sha256(re.sub(rb'/[A-Z]{6}\+', b'/SUBSET+', inflated)).hexdigest())
print(hashlib.sha256(''.join(sorted(parts)).encode()).hexdigest()[:16])
PY
    ;;
    *) sha256sum "$1" | cut -c1-16 ;;
  esac
}

run() {  # name, folder, args...
  local name=$1 dir=$2; shift 2
  local status=0
  (cd "$dir" && "$render" "$@" 2>/dev/null) || status=$?
  local out
  for a in "$@"; do case "$a" in *.png|*.pdf|*.wmf|*.svg) out=$a ;; esac; done
  printf '%-28s exit %s  %s\n' "$name" "$status" "$(digest "$out")"
}

mapfile -t example < "$repo/examples/page.args"
# The lines drawn are painted on every output, as they were before .pdf and .svg drew visible
# lines by default: the digests stay comparable from build to build.
for ext in png pdf wmf svg; do
  run "example.$ext" "$repo/examples" --lines painted -o "$work/example.$ext" "${example[@]}"
done
run "example-printer.png" "$repo/examples" --target printer --printer-dpi 300 \
  -o "$work/example-printer.png" "${example[@]}"
run "example-selection.wmf" "$repo/examples" --selection 20,30,150,160 \
  -o "$work/example-selection.wmf" "${example[@]}"
run "example-selection.svg" "$repo/examples" --lines painted --selection 20,30,150,160 \
  -o "$work/example-selection.svg" "${example[@]}"

if [ -f "$shared/make_page.py" ]; then
  for n in 50 200; do
    python3 "$shared/make_page.py" "$work/bench" "$n" > /dev/null
    mapfile -t slots < "$work/bench/$n/slots.args"
    for ext in png pdf wmf svg; do
      run "bench$n.$ext" "$work/bench/$n" --lines painted -o "$work/bench$n.$ext" "${slots[@]}"
    done
  done
fi
