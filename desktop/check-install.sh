#!/bin/bash
# Checks what an installation of Quindaro holds, in a scratch folder, without root:
#   check-install.sh install <build folder> <cmake> <private folder>   cmake --install into a scratch root
#   check-install.sh deb     <build folder> <cmake> <private folder>   cpack's Debian package: contents,
#                                                     control fields, and the unpacked program starts
#   check-install.sh lintian <build folder> <cmake> <private folder>   cpack's Debian package has no
#                                                     lintian tag, pedantic ones included, but those
#                                                     overridden with their reason (exit 77 without lintian)
# <private folder> is where the chart plugin and the shared library are installed, below the prefix
# (lib/<multiarch>/quindaro). Both installations are also checked to read their own
# etc/quindaro/kemo.cfg, and the kemo.cfg beside the program file first.
set -euo pipefail
mode=$1 build=$2 cmake=$3 private=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# On failure, what the program said too (its logs, where it was started).
fail() {
  echo "FAIL: $*" >&2
  local log
  for log in "$scratch"/qd-*.log; do [[ -s $log ]] && sed "s/^/  $(basename "$log" .log): /" "$log" >&2; done
  exit 1
}

id=org.example.Quindaro
expected="etc/quindaro/kemo.cfg
usr/bin/qd
usr/$private/libquindaro.so
usr/$private/quindaro-charts.so
usr/share/applications/$id.desktop
usr/share/doc/quindaro/changelog.gz
usr/share/doc/quindaro/copyright
usr/share/icons/hicolor/128x128/apps/$id.png
usr/share/icons/hicolor/16x16/apps/$id.png
usr/share/icons/hicolor/22x22/apps/$id.png
usr/share/icons/hicolor/24x24/apps/$id.png
usr/share/icons/hicolor/32x32/apps/$id.png
usr/share/icons/hicolor/48x48/apps/$id.png
usr/share/icons/hicolor/64x64/apps/$id.png
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/lintian/overrides/quindaro
usr/share/man/de/man1/qd.1.gz
usr/share/man/man1/qd.1.gz
usr/share/metainfo/$id.metainfo.xml"

# Width and height from a PNG's header (big-endian at bytes 16 and 20).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

check_root() {   # the unpacked or installed tree below $1
  local root=$1
  local got
  got=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
  [[ $got == "$(LC_ALL=C sort <<<"$expected")" ]] || fail "installed files differ:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$got") || true)"
  [[ -x $root/usr/bin/qd ]] || fail "usr/bin/qd is not executable"
  # The program finds and loads its chart plugin where it is installed (the check of the test program,
  # pointed at this tree's program folder).
  QD_CHARTS_PROGRAM_FOLDER=$root/usr/bin QT_QPA_PLATFORM=offscreen \
    "$build/tests/qd_tests" --gtest_filter='TeacherCharts.ThePluginIsFoundFromTheProgramsFolder' >"$scratch/charts.log" 2>&1 \
    || { cat "$scratch/charts.log"; fail "the installed chart plugin does not load"; }
  grep -q '\[  PASSED  \] 1 test' "$scratch/charts.log" || { cat "$scratch/charts.log"; fail "the chart plugin's check did not run"; }
  for png in "$root"/usr/share/icons/hicolor/*x*/apps/$id.png; do
    local dir=${png%/apps/*}
    [[ $(png_size "$png") == "${dir##*/}" ]] || fail "$png is $(png_size "$png") pixels"
  done
  grep -qx "Exec=qd" "$root/usr/share/applications/$id.desktop" || fail "desktop entry does not start qd"
  grep -q "<binary>qd</binary>" "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo names no qd"
  cmp -s "$root/etc/quindaro/kemo.cfg" "$here/kemo.cfg" || fail "etc/quindaro/kemo.cfg is not the example"
  local page
  for page in "$root"/usr/share/man/man1/qd.1.gz "$root"/usr/share/man/de/man1/qd.1.gz "$root"/usr/share/doc/quindaro/changelog.gz; do
    gzip -t "$page" || fail "$page is no gzip file"
  done
  check_configuration "$root"
}

# The installed program reads the configuration of its installation: etc/quindaro/kemo.cfg below the
# same root, and the kemo.cfg beside the program file in its stead. What it read shows in what it
# does at start: a record kept from an earlier run goes into the log folder its configuration names,
# and a record kept for another folder stays where it is. Records stand scrambled in both files.
scramble() { printf '%s' "$1" | tr 'abcdefghijklmnopqrstuvwxyz ' '~}|{zyxwvutsrqponmlkjihgfe?'; }   # each byte ^ 0x1F

start_with_kept_records() {   # <root> <name of this start> <folder that must get its record> <other folder>
  local root=$1 name=$2 named=$3 other=$4
  local state=$scratch/state-$name folder
  mkdir -p "$state/quindaro" "$named" "$other"
  mkdir -m 700 "$scratch/run-$name"
  for folder in "$named" "$other"; do
    printf '%s/qd.log\t%s\n' "$folder" "$(scramble "$name ${folder##*/}")" >>"$state/quindaro/kept"
  done
  chmod 600 "$state/quindaro/kept"
  XDG_STATE_HOME=$state XDG_RUNTIME_DIR=$scratch/run-$name QT_QPA_PLATFORM=offscreen \
    QD_MESSAGE_LOG=$scratch/messages-$name "$root/usr/bin/qd" >"$scratch/qd-$name.log" 2>&1 &
  local pid=$! written=""
  for _ in $(seq 300); do
    grep -qsF "$(scramble "$name ${named##*/}")" "$named/qd.log" && written=yes && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  [[ -n $written ]] || fail "$name: the record kept for ${named##*/} did not go into its log"
  ! grep -qsF "$(scramble "$name ${other##*/}")" "$other/qd.log" || fail "$name: a record went into ${other##*/}, which is not configured"
}

check_configuration() {   # <root>
  local root=$1 system=$1/etc/quindaro/kemo.cfg beside=$1/usr/bin/kemo.cfg
  cp "$system" "$scratch/example.cfg"
  printf 'LogFilePath=%s\r\n' "$scratch/logs/system" >"$system"
  start_with_kept_records "$root" systemwide "$scratch/logs/system" "$scratch/logs/beside"
  printf 'LogFilePath=%s\r\n' "$scratch/logs/beside" >"$beside"
  start_with_kept_records "$root" besidefirst "$scratch/logs/beside" "$scratch/logs/system"
  rm "$beside"
  cp "$scratch/example.cfg" "$system"
}

make_deb() {   # sets deb
  local cpack debs
  cpack=$(dirname "$cmake")/cpack
  "$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log"; fail "cpack failed"; }
  debs=("$scratch"/pkg/quindaro_*.deb)
  [[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "no single quindaro_*.deb: ${debs[*]}"
  deb=${debs[0]}
}

case $mode in
install)
  DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix /usr >/dev/null
  check_root "$scratch/root"
  ;;
lintian)
  command -v lintian >/dev/null || { echo "skipped: lintian is not installed"; exit 77; }
  make_deb
  # Errors, warnings and pedantic tags fail; informational ones are shown. (As root lintian says on
  # standard error that it would rather not run so.)
  rc=0
  lintian --pedantic -I --fail-on error,warning,pedantic "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err" || rc=$?
  cat "$scratch/lintian.log"
  grep -v 'running with root privileges' "$scratch/lintian.err" >&2 || true
  ((rc == 0)) || fail "lintian ended with $rc (1: the tags above)"
  ;;
deb)
  make_deb
  [[ $(basename "$deb") == quindaro_1.1_$(dpkg --print-architecture).deb ]] || fail "package file $(basename "$deb")"
  # The example in /etc is dpkg's conffile; no maintainer script (the library lies in a folder of
  # its own, which needs no ldconfig).
  [[ $(dpkg-deb -I "$deb" conffiles) == /etc/quindaro/kemo.cfg ]] || fail "conffiles: $(dpkg-deb -I "$deb" conffiles)"
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort | tr '\n' ' ')
  [[ $control == "conffiles control md5sums " ]] || fail "control files: $control"
  # The archive's own members have the same mode whatever the umask cpack ran with.
  members=$(ar tv "$deb" | cut -c1-9 | sort -u)
  [[ $members == rw-r--r-- ]] || fail "modes of the package's members: $members"
  listed=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)
  [[ $listed == "$(LC_ALL=C sort <<<"$expected")" ]] || fail "package holds:"$'\n'"$listed"
  [[ $(dpkg-deb -f "$deb" Package) == quindaro ]] || fail "package name"
  [[ $(dpkg-deb -f "$deb" Section) == education ]] || fail "section"
  depends=$(dpkg-deb -f "$deb" Depends)
  # libqt6gui6 holds the X11 platform plugin on Debian 12; qt6-qpa-plugins holds Qt's other ones.
  for need in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo fonts-liberation libqt6charts6 qt6-qpa-plugins; do
    grep -qE "(^|, )$need( |,|$)" <<<"$depends" || fail "Depends lacks $need: $depends"
  done
  # Nothing may pull in Qt's Wayland plugin, on which the windows' places would be ignored.
  recommends=$(dpkg-deb -f "$deb" Recommends)
  [[ $recommends == qt6-translations-l10n ]] || fail "Recommends: $recommends"
  ! grep -q wayland <<<"$depends, $(dpkg-deb -f "$deb" Suggests)" || fail "Depends or Suggests name wayland"
  dpkg-deb -x "$deb" "$scratch/root"
  check_root "$scratch/root"
  # The unpacked program starts: a second start of the same file finds the first one running.
  qd=$scratch/root/usr/bin/qd
  export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch QD_MESSAGE_LOG=$scratch/messages
  "$qd" >"$scratch/qd-first.log" 2>&1 & first=$!
  trap 'kill $first 2>/dev/null; rm -rf "$scratch"' EXIT
  held=""
  for _ in $(seq 200); do
    for lock in "$scratch"/quindaro-*.lock; do
      [[ -f $lock ]] && ! flock -n "$lock" true && held=$lock   # held by the first start
    done
    [[ -n $held ]] && break
    kill -0 $first 2>/dev/null || fail "the unpacked program ended at once"
    sleep 0.1
  done
  [[ -n $held ]] || fail "the unpacked program took no lock"
  timeout 20 "$qd" >"$scratch/qd-second.log" 2>&1 || fail "the second start did not end with exit code 0"
  grep -q "Das Programm läuft bereits!" "$scratch/messages" || fail "no message from the second start"
  kill -0 $first 2>/dev/null || fail "the first start did not keep running"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "ok: $mode"
