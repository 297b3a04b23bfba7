#!/bin/bash
# Times the right-answer step (build/bench/qd_bench) twice: with the fonts installed on this machine
# (a desktop carries the Noto families, fonts-noto-core and fonts-noto-extra), and with only the
# Liberation and DejaVu fonts the program needs, through a private font configuration. The counter
# "families" in each line says how many fonts for Latin writing the step could choose from.
#   usage: tools/bench-fonts.sh [more qd_bench arguments]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench=$root/build/bench/qd_bench
[ -x "$bench" ] || { echo "bench-fonts.sh: build first ($bench is missing)" >&2; exit 1; }
fc-list : family | grep -qi 'Noto' ||
  echo "bench-fonts.sh: no Noto fonts installed (apt-get install fonts-noto-core fonts-noto-extra):" \
       "the first run has few fonts too" >&2

few=$(mktemp -d)
trap 'rm -rf "$few"' EXIT
cat >"$few/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir>$few/cache</cachedir>
</fontconfig>
CONF

echo "== installed fonts"
"$bench" --benchmark_filter=RightAnswerStep "$@"
echo "== Liberation and DejaVu only"
FONTCONFIG_FILE=$few/fonts.conf "$bench" --benchmark_filter=RightAnswerStep "$@"
