#!/bin/bash
# Start-up time and peak memory of the program against the yardstick, side by side in one run.
#
#   tools/perf-startup.sh [-r ROUNDS] [-n RUNS] [PROGRAM ...]      (default PROGRAM: build/qd)
#
# The yardstick is a bare Qt 6 Widgets window with a menu bar and a 600x400 picture ("floor"), the
# least any Qt program with a title picture costs on the same machine. Each round times the yardstick,
# then every PROGRAM, then the yardstick again, each with RUNS fresh starts (startup.sh: process start
# to the first mapped window, peak resident memory two seconds later, on a private Xvfb screen with
# a private session bus). Machines shared with others are noisy; only the ratio within one run counts.
# The summary gives, per program, the medians over all its starts and their ratio to the yardstick's.
#
# QD_PERF_TOOLS names the folder of startup.sh, xmapwait.c and floor/ (default: shared/tools/perf
# beside the repository's folder). FONTCONFIG_FILE and the like pass through to every start, e.g.
# FONTCONFIG_FILE=/tmp/fewfonts/fonts.conf for a machine with few fonts.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=3 runs=5
while getopts "r:n:" o; do
  case $o in
    r) rounds=$OPTARG ;; n) runs=$OPTARG ;;
    *) sed -n '2,18p' "$0"; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$root/build/qd")

tools=${QD_PERF_TOOLS:-}
if [ -z "$tools" ]; then
  for d in "$root/../shared/tools/perf" "$root/../../shared/tools/perf"; do
    [ -x "$d/startup.sh" ] && { tools=$(cd "$d" && pwd); break; }
  done
fi
[ -n "$tools" ] && [ -x "$tools/startup.sh" ] || { echo "perf-startup.sh: set QD_PERF_TOOLS to the folder of startup.sh" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qd-perf-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
floor_build=${QD_PERF_FLOOR_BUILD:-$root/build/perf-floor}
if [ ! -x "$floor_build/minqt" ]; then
  cmake -S "$tools/floor" -B "$floor_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$floor_build" >/dev/null
fi
floor=$floor_build/minqt

# One batch of starts of one program; the per-run lines go to $work/<label>.
batch() { # label, program
  "$tools/startup.sh" -q -n "$runs" -p 0.3 "$2" | grep '^run=' >> "$work/$1" || true
}

labels=()
for p in "${programs[@]}"; do labels+=("$(basename "$p")"); done
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds (load $(cut -d' ' -f1 /proc/loadavg))" >&2
  batch floor "$floor"
  for i in "${!programs[@]}"; do batch "p$i" "${programs[$i]}"; done
  batch floor "$floor"
done

median() { # file, field name
  grep -o " $2=[-0-9.]*" "$1" | cut -d= -f2 | sort -n |
    awk '{v[NR]=$1} END { if (NR == 0) { print "nan"; exit } print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0) ? a / b : "nan" }'; }
ft=$(median "$work/floor" first-window-ms) fm=$(median "$work/floor" peak-rss-kb) fc=$(median "$work/floor" cpu-ms)
echo "fonts: ${FONTCONFIG_FILE:-the installed fonts}; $rounds rounds of $runs starts each; medians"
printf '%-16s %10s %8s %12s %8s %8s %8s\n' program window-ms ratio peak-rss-kb ratio cpu-ms ratio
printf '%-16s %10s %8s %12s %8s %8s %8s\n' yardstick "$ft" 1.00 "$fm" 1.00 "$fc" 1.00
for i in "${!programs[@]}"; do
  t=$(median "$work/p$i" first-window-ms) m=$(median "$work/p$i" peak-rss-kb) c=$(median "$work/p$i" cpu-ms)
  printf '%-16s %10s %8.2f %12s %8.2f %8s %8.2f\n' "${labels[$i]}" "$t" "$(ratio "$t" "$ft")" \
    "$m" "$(ratio "$m" "$fm")" "$c" "$(ratio "$c" "$fc")"
done
