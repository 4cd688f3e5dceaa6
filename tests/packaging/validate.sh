#!/usr/bin/env bash
# Runs one validator of the installed documents and metadata over FILE...: the man pages under
# mandoc's and groff's warnings, the metainfo under appstreamcli --pedantic, the desktop entry
# under desktop-file-validate. Any finding fails; a machine without the tool skips (77).
# SPDX-License-Identifier: MIT
#   validate.sh mandoc|groff|appstream|desktop FILE...
set -uo pipefail
kind=$1; shift
case "$kind" in
  mandoc) tool=mandoc ;;
  groff) tool=groff ;;
  appstream) tool=appstreamcli ;;
  desktop) tool=desktop-file-validate ;;
  *) echo "unknown validator $kind" >&2; exit 2 ;;
esac
if ! command -v "$tool" >/dev/null; then
  echo "$tool is not installed (scripts/setup --test installs it): skipped"
  exit 77
fi
failed=0
for file in "$@"; do
  case "$kind" in
    # -Wall: every message down to style.
    mandoc) out=$(mandoc -Tlint -Wall "$file" 2>&1) ;;
    # -ww: every warning; -z: no output but the warnings; -man, -t and -Tutf8 as man runs it.
    groff) out=$(LC_ALL=C groff -man -t -Tutf8 -ww -z "$file" 2>&1) ;;
    # Errors and warnings fail and give a status other than 0; pedantic notes are printed as
    # "P:" and fail here too, infos ("I:", such as a tag the installed version does not know
    # yet) are shown only.
    appstream) out=$(appstreamcli validate --pedantic --no-net --no-color "$file" 2>&1) ;;
    desktop) out=$(desktop-file-validate "$file" 2>&1) ;;
  esac
  status=$?
  echo "$out"
  if [ "$kind" = appstream ]; then
    grep -q '^[EWP]: ' <<<"$out" && status=1
  elif [ -n "$out" ]; then
    status=1
  fi
  if [ "$status" -ne 0 ]; then echo "FAILED: $tool on $file"; failed=1; fi
done
exit "$failed"
