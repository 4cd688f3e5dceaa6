#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the pictures of docs/files.md: the example page's first graph drawn by karvo-render
# with one value of its format file changed in each, cut to the graph.
#
#   docs/pictures/make_pictures.sh KARVO_RENDER [OUT_DIR]   (OUT_DIR: docs/pictures)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
render=$1
out=${2:-$here}
examples="$here/../../examples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# picture NAME LINE6 LINE13: 1_hill.dat with its value lines 6 (FXD, FYD, LWD, IPL, LDR) and
# 13 (ZNumSize, ZND, ZMN, ZMX) replaced, drawn with the hill's heights and cut to the graph.
picture() {
  local name=$1 line6=$2 line13=$3
  sed -e "6s/.*/$line6\r/" -e "13s/.*/$line13\r/" "$examples/1_hill.dat" > "$work/$name.dat"
  local status=0
  "$render" --selection 12,4,118,74 -o "$out/$name.png" \
    "A=$work/$name.dat,$examples/1_hill_z.dat" 2> "$work/$name.err" || status=$?
  # A note (exit 1) is part of what a picture shows; no page (2) is a fault.
  if [ "$status" -gt 1 ]; then cat "$work/$name.err" >&2; exit 1; fi
}

picture angles_30_20 "30, 20, 1, 3, 1" "3.5, 1, 0, 1"
picture angles_10_45 "10, 45, 1, 3, 1" "3.5, 1, 0, 1"
picture ldr_2 "30, 20, 1, 3, 2" "3.5, 1, 0, 1"
picture ldr_minus1 "30, 20, 1, 3, -1" "3.5, 1, 0, 1"
picture ipl_0 "30, 20, 1, 0, 1" "3.5, 1, 0, 1"
picture znd_3 "30, 20, 1, 3, 1" "3.5, 3, 0, 1"
picture range_0_2 "30, 20, 1, 3, 1" "3.5, 1, 0, 2"
picture range_auto "30, 20, 1, 3, 1" "3.5, 2, 0, 0"
picture range_0_05 "30, 20, 1, 3, 1" "3.5, 1, 0, 0.5"
