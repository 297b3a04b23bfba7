#!/bin/bash
# Long fuzzing runs by hand. Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, see tests/fuzz/) in build-fuzz/, then runs the targets one after the
# other, each until its time or its number of inputs is reached, and prints how many inputs each ran.
#
#   tools/fuzz.sh [-t SECONDS] [-n INPUTS] [-c FOLDER] [-k BYTES] [TARGET...]
#
#   -t SECONDS  time per target (default $QD_FUZZ_SECONDS, else 600; 0 = no time limit)
#   -n INPUTS   stop a target after this many inputs (default $QD_FUZZ_RUNS, else no limit; 0 = do
#               not fuzz, e.g. only -k)
#   -c FOLDER   where the working corpora live, one folder per target (default $QD_FUZZ_CORPUS, else
#               ~/.cache/quindaro-fuzz); kept between runs, so each run goes on where the last stopped
#   -k BYTES    after the runs, copy into the committed seeds (tests/fuzz/<target>/) the inputs of the
#               working corpus of at most BYTES bytes that reach branches the seeds do not
#   TARGET      config, log, metafile (default: all three)
#
# The committed seeds are only read. The fuzzers run under `nice -n 10`, one at a time; the build
# uses $QD_JOBS jobs (default 2) and ccache when it is there. A fault stops its target: the input is
# kept as <corpus folder>/<target>-crash-* (libFuzzer's artifact), the other targets still run, and
# the script ends with status 1.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

seconds=${QD_FUZZ_SECONDS:-600}
runs=${QD_FUZZ_RUNS:--1}
corpus=${QD_FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/quindaro-fuzz}
keep=0
while getopts "t:n:c:k:h" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    n) runs=$OPTARG ;;
    c) corpus=$OPTARG ;;
    k) keep=$OPTARG ;;
    *) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
((${#targets[@]})) || targets=(config log metafile)
for t in "${targets[@]}"; do
  [[ -d $root/tests/fuzz/$t ]] || { echo "unknown fuzz target: $t" >&2; exit 2; }
done
[[ $seconds =~ ^[0-9]+$ && $runs =~ ^-?[0-9]+$ && $keep =~ ^[0-9]+$ ]] || {
  echo "-t, -n and -k take whole numbers" >&2; exit 2; }

build=$root/build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
      -DQD_SANITIZE=ON -DQD_FUZZ=ON -DQD_BENCH=OFF >/dev/null || exit 1
cmake --build "$build" -j "${QD_JOBS:-2}" --target "${targets[@]/#/fuzz_}" || exit 1

mkdir -p "$corpus" || exit 1
corpus=$(cd "$corpus" && pwd)
report=()
status=0
for t in "${targets[@]}"; do
  ((runs == 0)) && break
  work=$corpus/$t
  log=$corpus/$t.log
  mkdir -p "$work"
  echo "=== fuzz_$t: working corpus $work, seeds tests/fuzz/$t, output $log"
  started=$SECONDS
  # Options as under ctest (tests/fuzz/CMakeLists.txt); new inputs go to the first folder only.
  QT_QPA_PLATFORM=offscreen nice -n 10 "$build/tests/fuzz/fuzz_$t" \
      -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
      -print_final_stats=1 -artifact_prefix="$corpus/$t-" "$work" "$root/tests/fuzz/$t" >"$log" 2>&1
  rc=$?
  elapsed=$((SECONDS - started))
  units=$(awk '/stat::number_of_executed_units:/ { n = $2 } END { print n + 0 }' "$log")
  line=$(printf '%-9s %10s inputs in %5d s (%d/s), working corpus %d files' "$t" "$units" "$elapsed" \
                "$((units / (elapsed > 0 ? elapsed : 1)))" "$(find "$work" -type f | wc -l)")
  if ((rc != 0)); then
    status=1
    line+=", FAULT (exit $rc): $(grep -m1 -oE "Test unit written to [^ ]+" "$log" || echo "see $log")"
  fi
  echo "$line"
  report+=("$line")
done

if ((keep > 0)); then
  echo "=== Keeping inputs of at most $keep bytes that reach code the seeds do not"
  for t in "${targets[@]}"; do
    seeds=$root/tests/fuzz/$t
    small=$(mktemp -d) fresh=$(mktemp -d)
    find "$corpus/$t" -type f -size -"$((keep + 1))"c -exec cp -t "$small" {} +
    cp -t "$fresh" "$seeds"/*
    # A merge copies into the first folder only what adds to the coverage of what it holds already;
    # new branches only (-use_counters=0): new hit counts would bring hundreds of near-copies.
    QT_QPA_PLATFORM=offscreen nice -n 10 "$build/tests/fuzz/fuzz_$t" -merge=1 -use_counters=0 -timeout=10 \
        -rss_limit_mb=2048 "$fresh" "$small" >"$corpus/$t-merge.log" 2>&1 || {
      echo "$t: merge failed, see $corpus/$t-merge.log"; status=1; }
    added=0
    for f in "$fresh"/*; do
      [[ -e $seeds/${f##*/} ]] && continue
      cp "$f" "$seeds/" && added=$((added + 1))
    done
    echo "$t: $added new seeds in tests/fuzz/$t"
    rm -rf "$small" "$fresh"
  done
fi

if ((${#report[@]})); then
  echo "=== Inputs per target"
  printf '  %s\n' "${report[@]}"
fi
exit $status
