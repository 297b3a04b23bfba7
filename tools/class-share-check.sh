#!/bin/bash
# The class share of the README's section for school networks, tried with real accounts on this
# machine: two children and a teacher (in the class's teacher group) are made for the run, the class
# folder and one folder per child are set up with exactly the README's chgrp/chmod commands, and
# tools/log_driver.cpp (target qd_log_driver) plays a series through the program's own exercise window
# and log writer as each child, under the umasks 022, 027 and 077. Then it checks who may do what:
# each child writes its own log and nothing else, sees neither the other's log nor the list of the
# class; the teacher lists the class and reads every log but changes nothing. Prints one line per
# check and the kept records of a child whose record could not be written.
#
#   tools/class-share-check.sh [BUILD_DIR]      (default build/; needs root: it adds and removes the
#                                                accounts qdc<nnn>anna, qdc<nnn>ben, qdc<nnn>lehrer
#                                                and the group qdc<nnn>5a)
#
# The folders lie on this machine's own file system: the server's side of a share. Exit 0 when every
# check ends as the README says, 1 otherwise, 77 (skip) without root.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}

[[ $(id -u) == 0 ]] || { echo "SKIP: needs root (it adds accounts)"; exit 77; }
driver=${QD_LOG_DRIVER:-}
if [[ -z $driver ]]; then
  cmake --build "$build" --target qd_log_driver -j2 >/dev/null || { echo "building qd_log_driver failed"; exit 1; }
  driver=$build/qd_log_driver
fi

tag=qdc$((RANDOM % 1000))
anna=${tag}anna ben=${tag}ben teacher=${tag}lehrer group=${tag}5a
work=$(mktemp -d /tmp/qdclass.XXXXXX)
chmod 755 "$work"
cleanup() {
  for user in "$anna" "$ben" "$teacher"; do userdel -r "$user" 2>/dev/null; done
  groupdel "$group" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
groupadd "$group" || exit 1
for user in "$anna" "$ben"; do useradd -m -s /bin/bash "$user" || exit 1; done
useradd -m -s /bin/bash -G "$group" "$teacher" || exit 1

failed=0
check() {   # <what> <expected: yes|no> <command...>: whether the command succeeds
  local what=$1 expected=$2 got=no
  shift 2
  "$@" >/dev/null 2>&1 && got=yes
  if [[ $got == "$expected" ]]; then
    printf '  ok    %-62s %s\n' "$what" "$got"
  else
    printf '  FAIL  %-62s %s, expected %s\n' "$what" "$got" "$expected"
    failed=1
  fi
}
as() { local user=$1; shift; runuser -u "$user" -- "$@"; }

# Plays one series as <user> with <umask> into the folder its configuration names; prints the
# driver's outcome (written, message, ...).
play() {   # <user> <umask> <log folder>
  local user=$1 mask=$2 folder=$3 cfg
  cfg=$work/$user.cfg
  printf 'LogFilePath=%s\r\n' "$folder" >"$cfg"
  chmod 644 "$cfg"
  runuser -u "$user" -- env HOME="$(getent passwd "$user" | cut -d: -f6)" QT_QPA_PLATFORM=offscreen \
    bash -c 'umask "$0"; exec "$@"' "$mask" "$driver" "$cfg" 1 0 2>/dev/null |
    sed -n 's/^series 1 .* outcome \([a-z]*\) .*/\1/p'
}

for mask in 022 027 077; do
  class=$work/$mask/schule/klasse5a
  mkdir -p "$class"
  # Under 077 a new log has no group bits: the teacher cannot read it. The README asks for 022 or 027.
  reads=yes
  [[ $mask == 077 ]] && reads=no
  echo "=== children's umask $mask; class folder $class"
  # The README's commands, but for the names.
  (
    cd "$class" || exit 1
    chgrp "$group" .
    chmod 2751 .
    for child in "$anna" "$ben"; do
      mkdir "$child"
      chown "$child" "$child"
      chmod 2750 "$child"
    done
  )
  a=$class/$anna b=$class/$ben
  rm -f "/home/$anna/.local/state/quindaro/kept" "/home/$ben/.local/state/quindaro/kept"
  check "$anna plays a series into her own folder" yes test "$(play "$anna" "$mask" "$a")" = written
  check "$ben plays a series into his own folder" yes test "$(play "$ben" "$mask" "$b")" = written
  check "her log belongs to the teacher group ($(stat -c '%A %U:%G' "$a/qd.log"))" yes \
    test "$(stat -c %G "$a/qd.log")" = "$group"
  check "her log is read-only between records" yes test "$(( 0$(stat -c %a "$a/qd.log") & 0222 ))" = 0
  check "$anna plays a series into $ben's folder" no test "$(play "$anna" "$mask" "$b")" = written
  check "$anna makes a file in $ben's folder" no as "$anna" touch "$b/x"
  check "$anna reads $ben's log" no as "$anna" cat "$b/qd.log"
  check "$anna lists the class folder" no as "$anna" ls "$class"
  check "$anna makes a folder in the class folder" no as "$anna" mkdir "$class/neu"
  check "$anna renames her own folder" no as "$anna" mv "$a" "$class/umbenannt"
  check "$teacher lists the class folder" yes as "$teacher" ls "$class"
  check "$teacher reads $anna's log" $reads as "$teacher" cat "$a/qd.log"
  check "$teacher reads $ben's log" $reads as "$teacher" cat "$b/qd.log"
  check "$teacher makes a file in $anna's folder" no as "$teacher" touch "$a/x"
  check "$teacher deletes $anna's log" no as "$teacher" rm -f "$a/qd.log"
  kept=/home/$anna/.local/state/quindaro/kept
  echo "  records kept on $anna's machine, not in any log: $(wc -l <"$kept" 2>/dev/null || echo 0)," \
       "for $(cut -f1 "$kept" 2>/dev/null | sort -u | tr '\n' ' ')"
done
((failed == 0)) && echo "every check as expected" || echo "FAILED"
exit $failed
