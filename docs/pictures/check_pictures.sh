#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a picture of docs/files.md is not what make_pictures.sh makes now: the pixels are
# compared, not the bytes. Pictures made with another Qt or font set may differ by their
# text's pixels alone, so the check runs only with the Qt of made_with.txt (else: skipped, 77).
#
#   docs/pictures/check_pictures.sh KARVO_RENDER QT_VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
render=$1
qt=$2
made=$(cat "$here/made_with.txt")
if [ "$made" != "Qt $qt" ]; then
  echo "the pictures were made with $made, this build has Qt $qt: not compared"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The run's own HOME and XDG folders: nothing of the user's is read or written.
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$work/pictures"
"$here/make_pictures.sh" "$render" "$work/pictures"
pixels() { python3 "$here/../../bench/png_pixels.py" "$1"; }
status=0
for new in "$work"/pictures/*.png; do
  name=$(basename "$new")
  if [ ! -f "$here/$name" ]; then
    echo "docs/pictures/$name is missing: run docs/pictures/make_pictures.sh"; status=1
  elif [ "$(pixels "$new")" != "$(pixels "$here/$name")" ]; then
    echo "docs/pictures/$name is out of date: run docs/pictures/make_pictures.sh"; status=1
  fi
done
for old in "$here"/*.png; do
  [ -f "$work/pictures/$(basename "$old")" ] || { echo "docs/pictures/$(basename "$old") is made no more"; status=1; }
done
exit $status
