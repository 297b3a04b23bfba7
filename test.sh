#!/bin/bash
# Installs what is missing, builds, and runs the whole test suite headless, twice:
#   build/       the program as it is shipped (gcc), all tests;
#   build-asan/  everything built by clang with AddressSanitizer and UndefinedBehaviorSanitizer
#                (stopping at the first report), all tests again, plus the fuzz targets, each for
#                QD_FUZZ_SECONDS seconds (default 60).
# Arguments are passed on to both ctest runs (e.g. ./test.sh -R Monkey). QD_SKIP_SANITIZER=1 runs
# the first configuration only. At the end both ctest summaries are printed again, with the number
# of inputs each fuzz target ran.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
jobs=${QD_JOBS:-$(nproc)}
started=$SECONDS

"$root/tools/setup.sh" || exit 1

run_ctest() {   # folder, then ctest arguments; keeps the output in <folder>/ctest.log
  local dir=$1
  shift
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "$@") 2>&1 | tee "$dir/ctest.log"
  return "${PIPESTATUS[0]}"
}

summary() {     # the closing line of a ctest run, or what went wrong before it
  local line
  line=$(grep -E '^[0-9]+% tests passed' "$1/ctest.log" 2>/dev/null | tail -1)
  echo "${line:-no test summary (build or ctest failed)}"
}

echo "=== Tests of the normal build (build/)"
run_ctest "$root/build" "$@"
normal=$?

asan=0
if [[ ${QD_SKIP_SANITIZER:-0} != 1 ]]; then
  echo "=== Sanitizer build (build-asan/): clang, AddressSanitizer, UndefinedBehaviorSanitizer, fuzz targets"
  rm -f "$root/build-asan/ctest.log"
  if cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
       -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQD_SANITIZE=ON -DQD_FUZZ=ON -DQD_BENCH=OFF \
       -DQD_FUZZ_SECONDS="${QD_FUZZ_SECONDS:-60}" >/dev/null &&
     cmake --build "$root/build-asan" -j "$jobs"; then
    echo "=== Tests of the sanitizer build"
    run_ctest "$root/build-asan" "$@"
    asan=$?
  else
    asan=1
  fi
fi

echo
echo "=== Summary ($((SECONDS - started)) s in all)"
echo "Normal build:    $(summary "$root/build")"
# the figures the robustness tests print (monkey events per mode, the soak, the faults tried)
grep -hE '^\[ (monkey|soak|faults) +\] .*(events, |series, |records|faults tried)' \
    "$root/build/Testing/Temporary/LastTest.log" 2>/dev/null | cut -c1-240 | sed 's/^/  /'

if [[ ${QD_SKIP_SANITIZER:-0} != 1 ]]; then
  echo "Sanitizer build: $(summary "$root/build-asan")"
  # libFuzzer's own count of the inputs each target ran, from ctest's record of the last run
  awk '/^[0-9]+\/[0-9]+ Testing: fuzz\./ { name = $3 }
       /stat::number_of_executed_units:/ && name != "" { printf "  %-14s %s inputs\n", name, $2; name = "" }' \
      "$root/build-asan/Testing/Temporary/LastTest.log" 2>/dev/null
fi
total=0 failed=0
for dir in "$root/build" "$root/build-asan"; do
  line=$(grep -E '^[0-9]+% tests passed' "$dir/ctest.log" 2>/dev/null | tail -1) || true
  [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]] || continue
  failed=$((failed + BASH_REMATCH[1]))
  total=$((total + BASH_REMATCH[2]))
done
echo "Total: $((total - failed)) passed, $failed failed"
((normal == 0 && asan == 0))
