#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The GUI's drawing run timed under Xvfb and openbox: the benchmark page of six N x N grids
# (default 400) in the stock files, 描画開始 clicked, and the time until the canvas window
# shows the finished page, measured from the click. Runs on every core and on one core
# (taskset) alternate, so that their ratio is paired under the same load.
#
# usage: bench/gui_page.sh [--build DIR] [--shared DIR] [--size N] [--runs R]
# Prints one line per run and the medians; the load average at the start.
set -u

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build"
shared="$repo/../shared/bench"
size=400
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --shared) shared=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: bench/gui_page.sh [--build DIR] [--shared DIR] [--size N] [--runs R]" >&2; exit 2 ;;
  esac
done

mode=gui-page karvo=$(realpath "$build/src/app/karvo") examples=$(realpath "$repo/examples")
. "$repo/tests/e2e/common.sh"
needTools Xvfb openbox xdotool xwininfo xprop python3 taskset
e2eBegin
python3 "$shared/make_page.py" "$work/pages" "$size" || fail "cannot write the page"
page="$work/pages/$size"
slots=()
while IFS= read -r line; do
  IFS=, read -r fmt num <<< "${line:2}"
  slots+=("$page/$fmt,$page/$num,")
done < "$page/slots.args"
startX 1600x1200
startWindowManager
echo "N = $size, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
core=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')

# One run: the program started (with the command prefix given), the click, the wait.
timeRun() {
  writeStock "${slots[@]}"
  startKarvo "$@"
  clickMain 240 120 975 375 # Command1 "描画開始"
  local clicked shown=""
  clicked=$(now)
  while [ $(($(now) - clicked)) -lt 60000 ]; do
    if xdotool search --onlyvisible --name "^KVO Canvas$" > /dev/null 2>&1; then shown=$(now); break; fi
    sleep 0.005
  done
  [ -n "$shown" ] || fail "the canvas window did not appear within 60 s"
  sleep 0.3
  shot "canvas"
  stop "$karvoPid"
  echo $((shown - clicked))
}

all=() one=()
for i in $(seq "$runs"); do
  a=$(timeRun) || exit 1
  b=$(timeRun taskset -c "$core") || exit 1
  echo "run $i: every core $a ms, one core $b ms"
  all+=("$a") one+=("$b")
done
python3 - "${all[*]}" "${one[*]}" << 'EOF'
import statistics, sys
a = [int(x) for x in sys.argv[1].split()]
b = [int(x) for x in sys.argv[2].split()]
ratios = [x / y for x, y in zip(a, b)]
print("median: every core %d ms, one core %d ms, every ÷ one %.2f (paired median)"
      % (statistics.median(a), statistics.median(b), statistics.median(ratios)))
EOF
