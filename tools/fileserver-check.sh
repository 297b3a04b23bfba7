#!/bin/bash
# The practice log on a school's file server, played for real on this machine: a private OpenSSH
# server on 127.0.0.1 (account "nobody", internal-sftp) serves a folder that sshfs mounts with the
# options the README recommends; tools/log_driver.cpp (target qd_log_driver) plays series through the
# program's own exercise window and log writer into it. Scenarios: one series; two mounts x 20 series
# into one folder (two "machines"); the server killed before a series ends (and back again); the
# server stalled (SIGSTOP) while a series ends; the log moved away on the server (with and without
# sshfs's directory cache); a full server disk (a small tmpfs as the served folder); LogFilePath set
# to a mount point whose mount goes away. Prints a table: records written, records lost silently,
# messages, the longest time the window stood still, the longest wait for an outcome.
#
#   tools/fileserver-check.sh [BUILD_DIR]      (default build/; needs root, FUSE, sshd and sshfs)
#
# Exit 0 when every scenario ends as expected, 1 otherwise, 77 (skip) where the machine lacks
# something. The packages (openssh-server, sshfs, fuse3) are not among the build's packages.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}

skip() { echo "SKIP: $*"; exit 77; }
[[ $(id -u) == 0 ]] || skip "needs root (a private sshd as another account, a small tmpfs for the full disk)"
[[ -c /dev/fuse ]] || skip "no /dev/fuse here: FUSE is not available"
command -v sshfs >/dev/null || skip "sshfs is missing (apt-get install sshfs)"
[[ -x /usr/sbin/sshd ]] || skip "sshd is missing (apt-get install openssh-server)"
unmount=$(command -v fusermount3 || command -v fusermount) || skip "fusermount is missing (apt-get install fuse3)"
command -v python3 >/dev/null || skip "python3 is missing"
id nobody >/dev/null 2>&1 || skip "there is no account \"nobody\" to serve the files"

driver=${QD_LOG_DRIVER:-}   # a driver built elsewhere, or none: built here
if [[ -z $driver ]]; then
  cmake --build "$build" --target qd_log_driver -j2 >/dev/null || { echo "building qd_log_driver failed"; exit 1; }
  driver=$build/qd_log_driver
fi

work=$(mktemp -d /tmp/qdfs.XXXXXX)
chmod 755 "$work"
served=$work/served
mkdir -p "$served" /run/sshd
chown nobody: "$served"
sshd_pid=""
stopped=""

cleanup() {
  [[ -n $stopped ]] && kill -CONT $stopped 2>/dev/null
  for m in "$work"/mnt*; do mountpoint -q "$m" && "$unmount" -u -z "$m" 2>/dev/null; done
  [[ -f $work/sshd.pid ]] && kill $("$work/sessions.sh" 2>/dev/null) "$(cat "$work/sshd.pid")" 2>/dev/null
  mountpoint -q "$served/voll" && umount -l "$served/voll"
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
ssh-keygen -q -t ed25519 -N '' -f "$work/clientkey"
cp "$work/clientkey.pub" "$work/authorized_keys"
chmod 644 "$work/authorized_keys"
cat > "$work/sshd_config" <<CFG
Port $port
ListenAddress 127.0.0.1
HostKey $work/hostkey
PidFile $work/sshd.pid
AuthorizedKeysFile $work/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin no
AllowUsers nobody
Subsystem sftp internal-sftp
ForceCommand internal-sftp
LogLevel ERROR
CFG

start_server() {
  /usr/sbin/sshd -f "$work/sshd_config" -E "$work/sshd.log" || return 1
  for _ in $(seq 50); do [[ -s $work/sshd.pid ]] && return 0; sleep 0.1; done
  return 1
}
# The server's processes below the listener: per connection a privileged one and the one that
# serves the files as "nobody".
cat > "$work/sessions.sh" <<SH
#!/bin/bash
below() { for c in \$(pgrep -P "\$1"); do echo "\$c"; below "\$c"; done; }
below "\$(cat $work/sshd.pid)"
SH
chmod +x "$work/sessions.sh"

base_opts="IdentityFile=$work/clientkey,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,port=$port"
good_opts="$base_opts,reconnect,ServerAliveInterval=5,ServerAliveCountMax=3,dir_cache=no"
mount_at() {   # mount point, served path, options
  mkdir -p "$1"
  sshfs "nobody@127.0.0.1:$2" "$1" -o "$3" 2>>"$work/sshfs.log"
}

start_server || { echo "the private sshd did not start: $(cat "$work/sshd.log")"; exit 1; }
for d in klasse7a klasse7b umzug umzug2 punkt; do mkdir -p "$served/$d"; chown nobody: "$served/$d"; done
mount_at "$work/mntA" "$served" "$good_opts" && mount_at "$work/mntB" "$served" "$good_opts" \
  && mount_at "$work/mntP" "$served/punkt" "$good_opts" \
  || { echo "sshfs could not mount: $(cat "$work/sshfs.log")"; exit 1; }

config() {   # name, log folder
  printf 'LogFilePath=%s\r\nMinimumLog=0\r\n' "$2" > "$work/$1.cfg"
  echo "$work/$1.cfg"
}

# Counts the records of a driver run (WRONG wrong answers, series 1..N) in a log on the server.
count_records() {   # log file, series, wrong -> "found doubles"
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, n, wrong = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
try:
    data = open(path, 'rb').read()
except OSError:
    data = b''
lines = [bytes(b ^ 0x1F for b in l) for l in data.replace(b'\r\n', b'\n').split(b'\n') if l]
found = doubles = 0
for i in range(n):
    key = b' %2d ok  %2d falsch  ' % (i % 49 + 1, wrong)
    c = sum(1 for l in lines if l[17:36] == key)
    found += c > 0
    doubles += max(c - 1, 0)
print(found, doubles)
PY
}

# Runs the driver; its output lines get a time stamp (ms) in $work/NAME.out; sets $ran_ms.
play() {   # name, config, series, wrong, [more driver arguments]
  local name=$1; shift
  local started=$(date +%s%3N)
  timeout 180 "$driver" "$@" 2>>"$work/$name.err" | while IFS= read -r line; do echo "$(date +%s%3N) $line"; done > "$work/$name.out"
  ran_ms=$(( $(date +%s%3N) - started ))
}

results=()
failures=0
# Adds a table row. name, out files (space separated), log, series, wrong, expected written, expected messages, note
row() {
  local name=$1 outs=$2 log=$3 n=$4 wrong=$5 want_written=$6 want_messages=$7 note=$8
  local messages=0 freeze=0 endfreeze=0 wait=0 said_written=0 lost=0 found doubles f d
  for o in $outs; do
    messages=$((messages + $(grep -c ' outcome message ' "$o")))
    said_written=$((said_written + $(grep -c ' outcome written ' "$o")))
    f=$(grep -o ' freeze_ms [0-9]*' "$o" | awk '{print $2}'); ((${f:-0} > freeze)) && freeze=$f
    f=$(grep -o 'end_freeze_ms [0-9]*' "$o" | awk '{print $2}'); ((${f:-0} > endfreeze)) && endfreeze=$f
    for w in $(grep -o 'after_ms [0-9]*' "$o" | awk '{print $2}'); do ((w > wait)) && wait=$w; done
  done
  read -r found doubles <<<"$(count_records "$log" "$n" "$wrong")"
  lost=$((said_written > found ? said_written - found : 0))
  local verdict=ok
  if [[ $want_written != - && $found != "$want_written" ]] || [[ $want_messages != - && $messages != "$want_messages" ]] \
     || ((lost > 0 || doubles > 0)); then
    verdict=FAILED
    failures=$((failures + 1))
  fi
  results+=("$(printf '%-44s %6s %7s %5s %8s %9s %9s %10s  %-6s %s' "$name" "$n" "$found" "$lost" "$messages" "$endfreeze" "$freeze" "$wait" "$verdict" "$note")")
}

echo "sshd on 127.0.0.1:$port serves $served; mounts: $work/mntA, mntB (-o reconnect,ServerAliveInterval=5,ServerAliveCountMax=3,dir_cache=no), mntC (sshfs defaults)"

# 1. one series
play one "$(config a "$work/mntA/klasse7a")" 1 0
row "one series" "$work/one.out" "$served/klasse7a/qd.log" 1 0 1 0 ""

# 2. two mounts ("machines") x 20 series into one folder at once
play twoA "$(config twoA "$work/mntA/klasse7b")" 20 1 & pa=$!
play twoB "$(config twoB "$work/mntB/klasse7b")" 20 2 & pb=$!
wait $pa $pb
both=$( (count_records "$served/klasse7b/qd.log" 20 1; count_records "$served/klasse7b/qd.log" 20 2) | awk '{s+=$1} END {print s}')
row "two mounts x 20 series, machine A" "$work/twoA.out" "$served/klasse7b/qd.log" 20 1 20 0 ""
row "two mounts x 20 series, machine B" "$work/twoB.out" "$served/klasse7b/qd.log" 20 2 20 0 "$both of 40 in the log"
ls -l "$served/klasse7b/qd.log" | grep -q '^-r--r--r--' || results+=("   (the shared log is not read-only afterwards: $(stat -c %A "$served/klasse7b/qd.log"))")

# 3. the server killed just before a series ends, then started again
cat > "$work/kill.sh" <<SH
#!/bin/bash
kill \$($work/sessions.sh) \$(cat $work/sshd.pid) 2>/dev/null
sleep 0.5
SH
chmod +x "$work/kill.sh"
play killed "$(config killed "$work/mntA/klasse7a")" 1 3 --before-end "$work/kill.sh"
row "server killed before the series ends" "$work/killed.out" "$served/klasse7a/qd.log" 1 3 0 1 "the designed message"
start_server
play back "$(config back "$work/mntA/klasse7a")" 1 4
row "server back: the next series" "$work/back.out" "$served/klasse7a/qd.log" 1 4 1 0 "sshfs reconnected"

# 4. the server stalls (SIGSTOP) while a series ends; the program is then ended at once
cat > "$work/stall.sh" <<SH
#!/bin/bash
$work/sessions.sh > $work/stopped
kill -STOP \$(cat $work/stopped)
SH
chmod +x "$work/stall.sh"
play stalled "$(config stalled "$work/mntA/klasse7a")" 1 5 --before-end "$work/stall.sh" --end-program
stopped=$(cat "$work/stopped" 2>/dev/null | tr '\n' ' ')
last=$(tail -1 "$work/stalled.out" | awk '{print $1}')
ended_ms=$(( $(date +%s%3N) - ${last:-0} ))
said=$(grep -o 'after_ms [0-9]*' "$work/stalled.out" | awk '{print $2}')
row "server stalled (SIGSTOP) while a series ends" "$work/stalled.out" "$served/klasse7a/qd.log" 1 5 - 1 \
    "message after ${said:-?} ms; the process was gone ${ended_ms} ms after its last line"
((${said:-99999} >= 9000 && ${said:-99999} <= 13000)) || { failures=$((failures + 1)); results+=("   (the message did not come after about 10 s)"); }
kill -CONT $stopped 2>/dev/null
stopped=""
sleep 1
found_late=$(count_records "$served/klasse7a/qd.log" 1 5 | awk '{print $1}')
results+=("   (the stalled record, once the server went on: ${found_late} in the log; not reported again, the program had ended)")

# 5. the log moved away on the server shortly before the series ends
play moveprep "$(config mv "$work/mntA/umzug")" 1 6
play moved "$(config mv "$work/mntA/umzug")" 1 7 --before-end "mv $served/umzug/qd.log $served/umzug/archiv.log"
row "log moved away on the server (dir_cache=no)" "$work/moved.out" "$served/umzug/qd.log" 1 7 1 0 \
    "a new qd.log; archiv.log keeps $(count_records "$served/umzug/archiv.log" 1 6 | awk '{print $1}') record"
# sshfs with its defaults (no reconnect: mounted only now, after the server was killed above)
mount_at "$work/mntC" "$served" "$base_opts" || echo "sshfs could not mount mntC: $(tail -1 "$work/sshfs.log")"
play moveprep2 "$(config mv2 "$work/mntC/umzug2")" 1 6
ls "$work/mntC/umzug2" >/dev/null   # fills sshfs's directory cache
play moved2 "$(config mv2 "$work/mntC/umzug2")" 1 8 --before-end "mv $served/umzug2/qd.log $served/umzug2/archiv.log"
row "log moved away (sshfs default cache)" "$work/moved2.out" "$served/umzug2/qd.log" 1 8 - - \
    "archiv.log keeps $(count_records "$served/umzug2/archiv.log" 1 6 | awk '{print $1}') record"

# 6. a full disk on the server: a small tmpfs as the served folder, two records, then full
mkdir -p "$served/voll"
mount -t tmpfs -o size=64k,mode=0755 tmpfs "$served/voll" && chown nobody: "$served/voll"
play fullprep "$(config full "$work/mntA/voll")" 2 9
# tmpfs counts whole pages: the log is filled up to one page with a record of fitting length (as
# the program writes one), so that the next record needs a page that is no longer there
python3 - "$served/voll/qd.log" <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
need = 4096 - len(data) - 2
line = b'13.12.26 10:00:00  0 ok   0 falsch    0%  0.00 sec  ' + b'x' * (need - 52)
open(path, 'ab').write(bytes(b ^ 0x1F for b in line) + b'\r\n')
PY
before=$(md5sum < "$served/voll/qd.log")
dd if=/dev/zero of="$served/voll/fill" bs=1k count=200 2>/dev/null
play full "$(config full "$work/mntA/voll")" 1 10
after=$(md5sum < "$served/voll/qd.log")
[[ $before == "$after" ]] && kept="the earlier records unchanged" || { kept="THE EARLIER RECORDS CHANGED"; failures=$((failures + 1)); }
row "full disk on the server" "$work/full.out" "$served/voll/qd.log" 1 10 0 1 "$kept, $(stat -c %A "$served/voll/qd.log")"

# 7. LogFilePath is the mount point itself, and the mount goes away before the second series
cat > "$work/unmount.sh" <<SH
#!/bin/bash
n=\$(cat $work/unmount.count 2>/dev/null || echo 0); echo \$((n + 1)) > $work/unmount.count
[[ \$n == 1 ]] && "$unmount" -u -z "$work/mntP"
exit 0
SH
chmod +x "$work/unmount.sh"
play point "$(config point "$work/mntP")" 2 11 --before-end "$work/unmount.sh"
local_files=$(ls -A "$work/mntP" | wc -l)
row "LogFilePath = the mount point, mount gone" "$work/point.out" "$served/punkt/qd.log" 2 11 1 1 \
    "files in the local folder beneath: $local_files"
((local_files == 0)) || failures=$((failures + 1))

echo
printf '%-44s %6s %7s %5s %8s %9s %9s %10s  %-6s %s\n' "scenario" "series" "written" "lost" "messages" "end_freeze" "freeze_ms" "outcome_ms" "result" "note"
printf '%s\n' "${results[@]}"
echo
echo "written: records in the log; lost: series that ended without a message but whose record is missing;"
echo "end_freeze: the longest time the window's event loop did not run between \"&Ende\" and the outcome"
echo "(the summary and the log); freeze_ms: the same over the whole play (answers, rewards, machine load);"
echo "outcome_ms: the longest time from \"&Ende\" to the record written or the message shown."
((failures == 0)) && echo "All scenarios ended as expected." || echo "$failures scenario(s) did not end as expected."
((failures == 0))
