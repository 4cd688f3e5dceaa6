#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installed fontconfig snippet: each of the program's four face names, asked of fontconfig
# with the snippet added to the system's configuration, gives the IPA font the program draws it
# with. Exit 77 (skipped) without fc-match or the IPA fonts.
set -u
snippet=${1:?usage: fontconfig_faces_test.sh SNIPPET}
command -v fc-match > /dev/null || { echo "SKIP: no fc-match"; exit 77; }
fc-list | grep -q IPAPMincho || { echo "SKIP: no IPA fonts"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/fonts.conf" << EOF2
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">$(realpath "$snippet")</include>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <cachedir>$work/cache</cachedir>
</fontconfig>
EOF2
status=0
while IFS='|' read -r face want; do
    got=$(FONTCONFIG_FILE="$work/fonts.conf" HOME="$work" fc-match -f '%{family[0]}' "$face")
    if [ "$got" = "$want" ]; then
        echo "ok: $face -> $got"
    else
        echo "FAIL: $face -> $got, not $want"
        status=1
    fi
done << 'EOF2'
ＭＳ 明朝|IPAMincho
ＭＳ Ｐ明朝|IPAPMincho
ＭＳ ゴシック|IPAGothic
ＭＳ Ｐゴシック|IPAPGothic
EOF2
exit $status
