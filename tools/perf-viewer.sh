#!/bin/bash
# How long the log viewer takes to open through the menu, for a log of 100 and of 100,000 records.
#
#   tools/perf-viewer.sh [-r ROUNDS] [PROGRAM ...]      (default PROGRAM: build/qd)
#
# The two logs are written by build/make_sample_log through the program's own log writer. Each start
# runs on a private Xvfb screen with a private session bus: tools/xmenutime waits for the title
# window, types Alt+O, P (Pr&ogramm, &Protokoll zeigen) through XTEST and times from that key to the
# viewer window "qd.log" mapped and drawn. Rounds alternate the programs and the two logs so that
# the machine's load falls on all alike. The summary gives, per program, the median opening time for
# each log and the difference, which is what a large log costs the child.
#
# The viewer sorts under the user's locale: run with LANG=de_DE.UTF-8 for a German user's order.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=5
while getopts "r:" o; do
  case $o in
    r) rounds=$OPTARG ;;
    *) sed -n '2,14p' "$0"; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$root/build/qd")

cmake --build "$root/build" --target make_sample_log >/dev/null
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/qd-perf-viewer.XXXXXX")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -o "$work/xmenutime" "$root/tools/xmenutime.c" -lX11 -lXtst -lXdamage ||
  { echo "perf-viewer.sh: needs libx11-dev, libxtst-dev, libxext-dev and libxdamage-dev to build tools/xmenutime.c" >&2; exit 1; }

sizes=(100 100000)
for n in "${sizes[@]}"; do
  mkdir -p "$work/log$n"
  "$root/build/make_sample_log" "$work/log$n" "$n"
  printf 'LogFilePath=%s/\r\n' "$work/log$n" > "$work/log$n.cfg"
done

Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp 8>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

# One opening: program index, log size; appends "open-ms=..." to $work/p<i>-<n>.
export work
dbus-run-session -- bash -c '
  for ((r = 1; r <= '"$rounds"'; r++)); do
    echo "round $r (load $(cut -d" " -f1 /proc/loadavg))" >&2
    i=0
    for p in "$@"; do
      for n in '"${sizes[*]}"'; do
        "$work/xmenutime" "Quindaro v1.0" qd.log alt+o,p -- "$p" "cfg=$work/log$n.cfg" >> "$work/p$i-$n" 2>"$work/why" ||
          echo "  no opening timed for $p with $n records: $(grep xmenutime "$work/why" | tail -1)" >&2
      done
      i=$((i + 1))
    done
  done' viewer "${programs[@]}" 2>&1 | grep -v '^dbus-daemon' >&2 || true

median() {
  grep -o "open-ms=[0-9.]*" "$1" 2>/dev/null | cut -d= -f2 | sort -n |
    awk '{v[NR]=$1} END { if (NR == 0) { print "nan"; exit } print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "log viewer opened through the menu, key to window drawn; $rounds rounds; medians in ms; LANG=${LANG:-}"
printf '%-16s %12s %14s %12s\n' program "100 records" "100000 records" difference
i=0
for p in "${programs[@]}"; do
  a=$(median "$work/p$i-100") b=$(median "$work/p$i-100000")
  printf '%-16s %12s %14s %12s\n' "$(basename "$p")" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print b - a }')"
  i=$((i + 1))
done
