#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of karvo-render on one large graph, for every output it writes: the grid of
# bench/make_grid.py (10000 x 10000 heights by default) drawn once per output under GNU time;
# one table row each of seconds, peak resident MiB, the output's size and
# the start of its SHA-256 (the outputs are removed as they are measured). See docs/benchmarks.md.
#
#   bench/grid_memory.sh [--build DIR] [--out DIR] [--n N] [--ipl IPL] [--only NAME...]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build"
out=""
n=10000
ipl=1
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --n) n=$2; shift 2 ;;
    --ipl) ipl=$2; shift 2 ;;
    --only) only="$only $2"; shift 2 ;;
    *) echo "usage: bench/grid_memory.sh [--build DIR] [--out DIR] [--n N] [--ipl IPL] [--only NAME]" >&2
       exit 2 ;;
  esac
done
out=${out:-$build/grid-memory}
mkdir -p "$out"
out=$(cd "$out" && pwd)
render=$(cd "$build" && pwd)/src/app/karvo-render
grid="$out/grid_$n"
if [ ! -f "$grid.args" ] || ! grep -q "^30, 20, 1, $ipl, 1" "$grid.dat"; then
  python3 "$repo/bench/make_grid.py" "$out" "$n" "$ipl"
fi
slot=$(cat "$grid.args")
# The PDF dated by the source date: the same page gives the same bytes run after run.
export SOURCE_DATE_EPOCH=1700000000

# name, output file, options...
cases=(
  "png|page.png|"
  "printer-png|page-printer.png|--target printer"
  "pdf-visible|page.pdf|"
  "pdf-painted|page-painted.pdf|--lines painted"
  "wmf|page.wmf|"
  "svg-visible|page.svg|"
  "svg-painted|page-painted.svg|--lines painted"
)

printf '| output | options | seconds | peak MiB | output MiB | sha256 |\n|---|---|---|---|---|---|\n'
for c in "${cases[@]}"; do
  IFS='|' read -r name file opts <<< "$c"
  if [ -n "$only" ] && [[ " $only " != *" $name "* ]]; then continue; fi
  status=0
  rm -f "$out/$name.time"
  # shellcheck disable=SC2086
  (cd "$out" && /usr/bin/time -f '%e %M' -o "$out/$name.time" \
    "$render" $opts -o "$out/$file" "$slot" 2> "$out/$name.err") || status=$?
  read -r seconds kib < <(tail -1 "$out/$name.time" 2>/dev/null || echo "- 0")
  size=$(stat -c %s "$out/$file" 2>/dev/null || echo 0)
  sum=$( [ -f "$out/$file" ] && sha256sum "$out/$file" | cut -c1-16 || echo -)
  printf '| %s | %s | %s | %d | %d%s | %s |\n' "$name" "${opts:--}" "$seconds" $((kib / 1024)) \
    $((size / 1048576)) "$([ $status -eq 0 ] || echo " (exit $status)")" "$sum"
  rm -f "$out/$file"
done
