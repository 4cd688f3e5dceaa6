#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page benchmark: the benchmark page of six N x N surfaces drawn by karvo-render to PNG,
# PDF, WMF and SVG and by gnuplot to PNG, SVG and PDF, timed side by side with hyperfine, with
# the peak memory of every run. See docs/benchmarks.md.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
shared="$repo/../shared/bench"
build="$repo/build"
out="$repo/build/page-bench"
sizes="50 100 200 400"
runs=5
large_runs=3
peer=1
cores=0
printer_dpi=""

usage() {
  cat <<EOF
usage: bench/page_bench.sh [options]

  --shared DIR   folder with make_page.py and peer-page.gp (default: ../shared/bench beside
                 the repository)
  --build DIR    build folder holding src/app/karvo-render (default: build)
  --out DIR      where the pages, the hyperfine JSON and the summary go (default:
                 build/page-bench)
  --sizes "N..." grid sizes (default: "$sizes")
  --runs R       timed runs per command (default: $runs, after one warm-up run)
  --large-runs R timed runs at N = 400 and above, without warm-up (default: $large_runs):
                 gnuplot takes more than a minute per page there
  --no-peer      time karvo-render alone
  --printer-png DPI
                 also time the printer target's PNG at DPI (up to 1200; above 136 MiB of
                 picture it is drawn in bands), with its peak memory
  --cores        also time the PNG page on one core and on four (taskset, the first cores this
                 script may use) beside the run on every core, and give the ratios (needs
                 taskset, package util-linux)
EOF
}

while [ $# -gt 0 ]; do
  case "$1" in
    --shared) shared=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --large-runs) large_runs=$2; shift 2 ;;
    --no-peer) peer=0; shift ;;
    --cores) cores=1; shift ;;
    --printer-png) printer_dpi=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "page_bench.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

render="$build/src/app/karvo-render"
missing=()
for tool in hyperfine python3; do command -v "$tool" > /dev/null || missing+=("$tool"); done
[ -x /usr/bin/time ] || missing+=("/usr/bin/time (package time)")
[ "$peer" = 0 ] || command -v gnuplot > /dev/null || missing+=("gnuplot (package gnuplot-nox)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "page_bench.sh: missing ${missing[*]}; scripts/setup installs them" >&2
  exit 2
fi
[ -x "$render" ] || { echo "page_bench.sh: no $render; build the project first" >&2; exit 2; }
[ -f "$shared/make_page.py" ] && [ -f "$shared/peer-page.gp" ] ||
  { echo "page_bench.sh: no make_page.py and peer-page.gp in $shared" >&2; exit 2; }
shared=$(cd "$shared" && pwd)

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/load.txt"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$out/runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

for n in $sizes; do
  python3 "$shared/make_page.py" "$out/pages" "$n" 3
  dir="$out/pages/$n"
  results="$out/results/$n"
  rm -rf "$results" && mkdir -p "$results"
  # Slot arguments with absolute paths, so that no command needs a shell or a folder change.
  slots=()
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    slot=${line%%=*}
    files=${line#*=}
    slots+=("$slot=$dir/${files//,/,$dir/}")
  done < "$dir/slots.args"

  names=() commands=()
  add() {  # NAME COMMAND...: timed, with the peak memory of every run appended to NAME.mem
    names+=("$1")
    local name=$1
    shift
    commands+=("/usr/bin/time -f %M -a -o $results/$name.mem $*")
  }
  for format in png pdf wmf svg; do add "karvo-$format" "$render" --lines painted -o "$results/karvo.$format" "${slots[@]}"; done
  if [ -n "$printer_dpi" ]; then
    add "karvo-printer$printer_dpi-png" "$render" --target printer --printer-dpi "$printer_dpi" \
      -o "$results/karvo-printer.png" "${slots[@]}"
  fi
  if [ "$cores" = 1 ]; then
    # The first one and four of the cores this script may run on.
    usable=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))')
    add "karvo1core-png" taskset -c "${usable%%,*}" "$render" -o "$results/karvo1core.png" "${slots[@]}"
    add "karvo4core-png" taskset -c "$(cut -d, -f1-4 <<< "$usable")" "$render" -o "$results/karvo4core.png" "${slots[@]}"
  fi
  if [ "$peer" = 1 ]; then
    for format in png svg pdf; do
      add "gnuplot-$format" gnuplot -c "$shared/peer-page.gp" "$dir" "$format" "$results/gnuplot.$format"
    done
  fi

  options=(-N --export-json "$results/hyperfine.json")
  if [ "$n" -ge 400 ]; then options+=(--runs "$large_runs"); else options+=(--warmup 1 --runs "$runs"); fi
  args=()
  for i in "${!names[@]}"; do args+=(--command-name "${names[$i]}" "${commands[$i]}"); done
  echo "== N = $n"
  # The figures are only comparable within one run; the load says how busy the machine was.
  echo "$n $(nproc) $(cut -d' ' -f1-3 /proc/loadavg)" >> "$out/load.txt"
  hyperfine "${options[@]}" "${args[@]}"
done

python3 - "$out" $sizes <<'EOF'
import json, os, statistics, sys

out, sizes = sys.argv[1], sys.argv[2:]
rows, medians, memory = [], {}, {}
for n in sizes:
    results = os.path.join(out, "results", n)
    for r in json.load(open(os.path.join(results, "hyperfine.json")))["results"]:
        name = r["command"]
        times = r["times"]
        mem_file = os.path.join(results, name + ".mem")
        # Each run appended its peak resident set in KiB; the warm-up run counts too.
        kib = [int(l) for l in open(mem_file) if l.strip().isdigit()] if os.path.exists(mem_file) else []
        peak = max(kib) / 1024 if kib else float("nan")
        medians[(n, name)] = statistics.median(times)
        memory[(n, name)] = peak
        cpu = (r.get("user") or 0.0) + (r.get("system") or 0.0)
        rows.append((n, name, statistics.median(times), r["stddev"] or 0.0, min(times), max(times),
                     len(times), cpu, peak))

lines = ["| N | program | median s | σ s | min s | max s | runs | CPU s | peak MiB | gnuplot ÷ karvo |",
         "|---|---|---|---|---|---|---|---|---|---|"]
for n, name, med, sd, lo, hi, count, cpu, peak in rows:
    fmt = name.split("-", 1)[1]
    ratio = ""
    if name.startswith("karvo") and (n, "gnuplot-" + fmt) in medians:
        ratio = "%.1f" % (medians[(n, "gnuplot-" + fmt)] / med)
    lines.append("| %s | %s | %.3f | %.3f | %.3f | %.3f | %d | %.3f | %.0f | %s |"
                 % (n, name, med, sd, lo, hi, count, cpu, peak, ratio))
if "200" in sizes and "400" in sizes:
    lines += ["", "| program | median at 400 ÷ median at 200 |", "|---|---|"]
    for name in sorted({name for (_, name) in medians}):
        if ("200", name) in medians and ("400", name) in medians:
            lines.append("| %s | %.2f |" % (name, medians[("400", name)] / medians[("200", name)]))
cores = [(n, medians[(n, "karvo4core-png")] / medians[(n, "karvo1core-png")],
          medians[(n, "karvo-png")] / medians[(n, "karvo1core-png")])
         for n in sizes if (n, "karvo1core-png") in medians and (n, "karvo4core-png") in medians
         and (n, "karvo-png") in medians]
if cores:
    lines += ["", "| N | PNG on four cores ÷ on one core | PNG on every core ÷ on one core |",
              "|---|---|---|"]
    lines += ["| %s | %.2f | %.2f |" % c for c in cores]
load_file = os.path.join(out, "load.txt")
if os.path.exists(load_file):
    lines += ["", "| N | cores | load average (1, 5, 15 min) at the start of its comparison |",
              "|---|---|---|"]
    for l in open(load_file):
        n, count, *load = l.split()
        lines.append("| %s | %s | %s |" % (n, count, " ".join(load)))
summary = "\n".join(lines) + "\n"
open(os.path.join(out, "summary.md"), "w").write(summary)
print(summary)
print("hyperfine JSON and this table: " + out)
EOF
