#!/bin/bash
# Shows that the Debian package is reproducible: builds the package of one commit twice, from two
# fresh checkouts in two temporary folders, one after the other (so at different times, and with the
# files checked out at different times), the first with its build folder beside the sources, the
# second with it inside them (as build/ of tools/setup.sh), with different umasks and time zones, and
# compares the two .deb files byte for byte. SOURCE_DATE_EPOCH is the commit's time: CPack gives it to every file in
# the package and rcc to the embedded pictures; the compiler is told to name the source and build
# folders relative to themselves (CMakeLists.txt).
#
#   tools/reproducible-deb.sh [commit]      the commit to build, HEAD by default (a work tree's
#                                           uncommitted changes are never built)
#
# Needs what tools/setup.sh installs. Each build configures and builds the program, its plugin and
# library and the documents (not the tests), QD_JOBS jobs at a time (default: one per core), then
# runs cpack. Prints both checksums; where diffoscope is installed (apt-get install
# diffoscope-minimal) it also shows what differs. Exit 0 when the packages are identical, 1 when not
# (the folders are then kept for a look), 2 when a build fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
commit=$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}")
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
jobs=${QD_JOBS:-$(nproc)}
folders=()
keep=0
cleanup() { ((keep)) || rm -rf "${folders[@]}"; }
trap cleanup EXIT

build() {   # <name> <umask> <time zone> <build folder below the temporary one>; sets deb
  local name=$1 mask=$2 zone=$3 dir out
  dir=$(mktemp -d "${TMPDIR:-/tmp}/quindaro-deb-$name.XXXXXX")
  folders+=("$dir")
  out=$dir/$4
  echo "=== build $name in $out from $dir/src (umask $mask, TZ=$zone), $(date -u '+%H:%M:%S UTC')"
  git clone --quiet --shared --no-checkout "$root" "$dir/src"
  git -C "$dir/src" -c advice.detachedHead=false checkout --quiet --detach "$commit"
  if ! (
    umask "$mask"
    export TZ=$zone
    cmake -S "$dir/src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$dir/configure.log" 2>&1
    cmake --build "$out" -j "$jobs" --target qd qd_documents >"$dir/build.log" 2>&1
    cd "$out" && cpack >"$dir/cpack.log" 2>&1
  ); then
    keep=1
    echo "FAIL: build $name; its logs are in $dir" >&2
    exit 2
  fi
  local debs=("$out"/quindaro_*.deb)
  [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { keep=1; echo "FAIL: no single package in $out" >&2; exit 2; }
  deb=${debs[0]}
}

echo "commit $commit, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
build one 022 UTC build
first=$deb
build two 002 Europe/Berlin src/build
second=$deb
echo
sha256sum "$first" "$second"
if command -v diffoscope >/dev/null; then
  diffoscope --text - "$first" "$second" || true
else
  echo "(diffoscope is not installed: only the checksums are compared)"
fi
if cmp -s "$first" "$second"; then
  echo "reproducible: the two packages are identical"
else
  keep=1
  echo "NOT reproducible: the packages differ; both builds are kept: ${folders[*]}"
  exit 1
fi
