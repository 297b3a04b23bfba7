#!/bin/bash
# The practice log on a school's file server, played for real on this machine with two kinds of
# server, each private to this run and listening on 127.0.0.1 only:
#  sshfs: an OpenSSH server (account "nobody", internal-sftp) serves a folder that sshfs mounts with
#    the options the README recommends;
#  SMB: a Samba server (smbd on port 445, the only port smbnetfs reaches) shares a folder, written as
#    "nobody" (an account of this server's own password database); every "machine" is an smbnetfs
#    mount with a home folder, and so a configuration, of its own.
# tools/log_driver.cpp (target qd_log_driver) plays series through the program's own exercise window
# and log writer into the mounted folders; each machine keeps its own XDG_STATE_HOME across its runs.
# Scenarios on sshfs: one series; two mounts x 20 series into one folder (two "machines"); the server
# killed before a series ends (and back again); the server stalled (SIGSTOP) while a series ends; the
# log moved away on the server (with and without sshfs's directory cache); a full server disk (a
# small tmpfs as the served folder); LogFilePath set to a mount point whose mount goes away.
# On SMB: one series; three machines x 15 series into one folder at once, five rounds, each followed
# by a start of every machine without playing (records kept on a machine go in then); the server
# stalled for 12 s while a series ends, then the next start on that machine; the server killed
# before a series ends (and back again); the log moved away on the server; a full server disk.
# Prints a table: records written, records lost silently, doubled records, damaged lines, messages,
# the longest time the window stood still, the longest wait for an outcome.
#
#   tools/fileserver-check.sh [--sshfs-only | --smb-only] [BUILD_DIR]     (default build/)
#
# To find why a scenario failed: QD_FILESERVER_TRACE=1 runs every driver under strace (its file and
# descriptor calls, to NAME.strace), and QD_FILESERVER_KEEP=FOLDER keeps what the run wrote (the
# drivers' outputs and traces, the machines' state folders, the servers' and mounts' logs, the served
# folders) in FOLDER when anything failed.
#
# Needs root and FUSE; sshfs needs openssh-server, sshfs and fuse3, SMB needs samba, smbnetfs and
# smbclient, and port 445 on 127.0.0.1 free (a system smbd there is left alone: SMB is skipped).
# None of them is among the build's packages. Exit 0 when every scenario ends as expected, 1
# otherwise, 77 (skip) when nothing failed but a part could not run for something missing.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
parts="sshfs smb"
for arg; do
  case $arg in
    --sshfs-only) parts=sshfs ;;
    --smb-only) parts=smb ;;
    -*) echo "usage: $0 [--sshfs-only | --smb-only] [BUILD_DIR]" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done

skip() { echo "SKIP: $*"; exit 77; }
[[ $(id -u) == 0 ]] || skip "needs root (private servers as another account, a small tmpfs for the full disk)"
[[ -c /dev/fuse ]] || skip "no /dev/fuse here: FUSE is not available"
unmount=$(command -v fusermount3 || command -v fusermount) || skip "fusermount is missing (apt-get install fuse3)"
command -v python3 >/dev/null || skip "python3 is missing"
id nobody >/dev/null 2>&1 || skip "there is no account \"nobody\" to serve the files"

# What a part lacks, as a reason to skip it; nothing when it can run.
sshfs_missing() {
  command -v sshfs >/dev/null || { echo "sshfs is missing (apt-get install sshfs)"; return; }
  [[ -x /usr/sbin/sshd ]] || echo "sshd is missing (apt-get install openssh-server)"
}
smb_missing() {
  [[ -x /usr/sbin/smbd ]] || { echo "smbd is missing (apt-get install samba)"; return; }
  command -v smbpasswd >/dev/null || { echo "smbpasswd is missing (apt-get install samba)"; return; }
  command -v smbnetfs >/dev/null || { echo "smbnetfs is missing (apt-get install smbnetfs)"; return; }
  command -v smbclient >/dev/null || { echo "smbclient is missing (apt-get install smbclient)"; return; }
  # A listener there (a system smbd, another run of this check) would get our clients; it is not ours
  # to stop. SO_REUSEADDR as smbd uses it: only a listening socket is in the way, not an old connection.
  python3 - <<'PY' || echo "port 445 on 127.0.0.1 is taken (a system smbd?); it is left alone"
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", 445))
except OSError:
    sys.exit(1)
PY
}
skipped=0
for part in $parts; do
  why=$("${part}_missing")
  if [[ -n $why ]]; then
    echo "SKIP: the $part part: $why"
    skipped=$((skipped + 1))
    parts=${parts/$part/}
  fi
done
[[ -n ${parts// /} ]] || exit 77
wants() { [[ " $parts " == *" $1 "* ]]; }

driver=${QD_LOG_DRIVER:-}   # a driver built elsewhere, or none: built here
if [[ -z $driver ]]; then
  cmake --build "$build" --target qd_log_driver -j2 >/dev/null || { echo "building qd_log_driver failed"; exit 1; }
  driver=$build/qd_log_driver
fi

work=$(mktemp -d /tmp/qdfs.XXXXXX)
chmod 755 "$work"
mkdir -p "$work/state"
stopped=""   # server processes stopped with SIGSTOP: let go again whatever happens
stall_timer=""   # the subshell that lets them go on

# The processes of a server: the one in the pid file and all below it; with "below" only those below
# (sshd: per connection a privileged one and the one that serves the files as "nobody"; smbd: one per
# client connection and its helpers).
cat > "$work/procs.sh" <<'SH'
#!/bin/bash
below() { for c in $(pgrep -P "$1"); do echo "$c"; below "$c"; done; }
main=$(cat "$1" 2>/dev/null) || exit 0
[[ ${2:-} == below ]] || echo "$main"
below "$main"
SH
# Run by the driver just before a series ends (the driver's --before-end): kill.sh kills a server's
# processes (procs.sh arguments); stall.sh stops them and notes which and when, for the script to let
# them go on.
cat > "$work/kill.sh" <<SH
#!/bin/bash
kill \$($work/procs.sh "\$@") 2>/dev/null
sleep 0.5
SH
cat > "$work/stall.sh" <<SH
#!/bin/bash
$work/procs.sh "\$@" > $work/stopped
date +%s%3N > $work/stopped.at
kill -STOP \$(cat $work/stopped)
SH
chmod +x "$work/procs.sh" "$work/kill.sh" "$work/stall.sh"

cleanup() {
  [[ -n $stall_timer ]] && kill $stall_timer $(pgrep -P "$stall_timer") 2>/dev/null
  [[ -n $stopped ]] && kill -CONT $stopped 2>/dev/null
  [[ -s $work/stopped ]] && kill -CONT $(cat "$work/stopped") 2>/dev/null
  for m in "$work"/mnt*; do mountpoint -q "$m" && "$unmount" -u -z "$m" 2>/dev/null; done
  # the servers and mounts, and a driver still at work when this script is stopped (timeout gave it a
  # process group of its own): all that names this run's folder
  local pids
  pids=$(cat "$work"/smbnetfs-*.pid 2>/dev/null; "$work/procs.sh" "$work/sshd.pid"; "$work/procs.sh" "$work/smbd.pid"
         pgrep -f -- "$work/")
  [[ -n $pids ]] && kill $pids 2>/dev/null
  [[ -f $work/tmpfs.list ]] && while read -r t; do mountpoint -q "$t" && umount -l "$t"; done < "$work/tmpfs.list"
  for _ in $(seq 20); do kill -0 $pids 2>/dev/null || break; sleep 0.1; done
  if [[ -n ${QD_FILESERVER_KEEP:-} ]] && ((${failures:-0} > 0)); then
    mkdir -p "$QD_FILESERVER_KEEP"
    (cd "$work" && cp -a --parents -- *.out *.err *.strace *.log state smb/log served smbserved "$QD_FILESERVER_KEEP" 2>/dev/null)
    echo "kept in $QD_FILESERVER_KEEP" >&2
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A folder on the server side that "nobody" writes into.
serve() { mkdir -p "$@" && chown nobody: "$@"; }

config() {   # name, log folder
  printf 'LogFilePath=%s\r\nMinimumLog=0\r\n' "$2" > "$work/$1.cfg"
  echo "$work/$1.cfg"
}

# What the driver runs left in a log on the server. Series n of a run with W wrong answers has
# (n-1) % 49 + 1 right ones, so its record is told by those two counts.
#   tally.py records LOG N WRONG           -> found doubles damaged   (for one run of N series)
#   tally.py row LOG N OUT:WRONG...        -> found lost doubles damaged messages freeze end_freeze wait
#                                             (OUT "-": only the records, no driver output)
# found: series whose record is in the log; lost: series the driver saw written whose record is
# missing; doubles: records beyond the first of a series; damaged: lines of the log that are no whole
# record (overwritten, cut, with bytes of another, zeros); freeze, end_freeze, wait: the longest of
# the driver's figures.
cat > "$work/tally.py" <<'PY'
import re, sys
RECORD = re.compile(rb'\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d [ \d]\d ok  [ \d]\d falsch  [ \d]{2}\d% [ \d]\d[.,]\d\d sec  [^\x00-\x1f]*')

def log_lines(path):
    try:
        data = open(path, 'rb').read()
    except OSError:
        return [], 0
    *lines, tail = data.split(b'\r\n')
    lines = [bytes(b ^ 0x1F for b in l) for l in lines]
    damaged = sum(1 for l in lines if not RECORD.fullmatch(l)) + (tail != b'')
    return lines, damaged

def count(lines, right, wrong):
    key = b' %2d ok  %2d falsch  ' % (right, wrong)
    return sum(1 for l in lines if l[17:36] == key)

mode, path, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
lines, damaged = log_lines(path)
if mode == 'records':
    wrong = int(sys.argv[4])
    counts = [count(lines, i % 49 + 1, wrong) for i in range(n)]
    print(sum(c > 0 for c in counts), sum(max(c - 1, 0) for c in counts), damaged)
    sys.exit()
found = lost = doubles = messages = freeze = end_freeze = wait = 0
for pair in sys.argv[4:]:
    out, wrong = pair.rsplit(':', 1)
    counts = [count(lines, i % 49 + 1, int(wrong)) for i in range(n)]
    found += sum(c > 0 for c in counts)
    doubles += sum(max(c - 1, 0) for c in counts)
    try:
        text = open(out, errors='replace').read()
    except OSError:
        text = ''
    for m in re.finditer(r' series (\d+) right \d+ wrong \d+ outcome (\w+) after_ms (\d+)', text):
        series, outcome, after = int(m[1]), m[2], int(m[3])
        messages += outcome == 'message'
        lost += outcome == 'written' and 1 <= series <= n and counts[series - 1] == 0
        wait = max(wait, after)
    for m in re.finditer(r' freeze_ms (\d+) end_freeze_ms (\d+)', text):
        freeze, end_freeze = max(freeze, int(m[1])), max(end_freeze, int(m[2]))
print(found, lost, doubles, damaged, messages, freeze, end_freeze, wait)
PY

count_records() { python3 "$work/tally.py" records "$@"; }   # log file, series, wrong -> found doubles damaged
times_in_log() { count_records "$@" | awk '{print $1 + $2}'; }   # how often the records are there

# Runs the driver as one machine (its own XDG_STATE_HOME); its output lines get a time stamp (ms) in
# $work/NAME.out. Waited for in the background, so that a signal to this script ends it at once.
play() {   # name, machine, config, series, wrong, [more driver arguments]
  local name=$1 machine=$2
  shift 2
  mkdir -p "$work/state/$machine"
  local trace=()
  [[ -n ${QD_FILESERVER_TRACE:-} ]] && trace=(strace -f -tt -e trace=%file,%desc -o "$work/$name.strace")
  XDG_STATE_HOME=$work/state/$machine timeout 180 "${trace[@]}" "$driver" "$@" 2>>"$work/$name.err" \
    | while IFS= read -r line; do echo "$(date +%s%3N) $line"; done > "$work/$name.out" &
  wait $!
}

results=()
failures=0
format='%-52s %6s %7s %5s %7s %7s %8s %10s %9s %10s  %-6s %s'
note() { results+=("   ($*)"); }
# Adds a table row over one or more driver runs of N series each into one log.
row() {   # name, series, log, "OUT:WRONG ...", expected written, expected messages, note
  local name=$1 n=$2 log=$3 runs=$4 want_written=$5 want_messages=$6 text=$7
  local found lost doubles damaged messages freeze endfreeze wait
  # shellcheck disable=SC2086  # one argument per run
  read -r found lost doubles damaged messages freeze endfreeze wait <<<"$(python3 "$work/tally.py" row "$log" "$n" $runs)"
  local verdict=ok
  if [[ $want_written != - && $found != "$want_written" ]] || [[ $want_messages != - && $messages != "$want_messages" ]] \
     || ((lost > 0 || doubles > 0 || damaged > 0)); then
    verdict=FAILED
    failures=$((failures + 1))
  fi
  local runcount
  runcount=$(wc -w <<<"$runs")
  results+=("$(printf "$format" "$name" $((n * runcount)) "$found" "$lost" "$doubles" "$damaged" "$messages" "$endfreeze" \
               "$freeze" "$wait" "$verdict" "$text")")
}
fail() { failures=$((failures + 1)); note "$* FAILED"; }

# --- scenarios both kinds of server play; PREFIX names the kind in the table --------------------------

# The server's processes killed just before a series ends: the message; then the server started
# again, and after PAUSE seconds the next series written through the same mount.
killed_and_back() {   # prefix, machine, mounted folder, served folder, pid file, start command, pause, note
  local p=$1 machine=$2 dir=$3 served_dir=$4 pidfile=$5 start=$6 pause=$7 text=$8 tag
  tag=${p%%:*}-$machine
  play "$tag-killed" "$machine" "$(config "$tag-killed" "$dir")" 1 3 --before-end "$work/kill.sh $pidfile"
  row "${p}server killed before the series ends" 1 "$served_dir/qd.log" "$work/$tag-killed.out:3" 0 1 "the designed message"
  $start || fail "${p}the server did not start again"
  sleep "$pause"
  play "$tag-back" "$machine" "$(config "$tag-back" "$dir")" 1 4
  row "${p}server back: the next series" 1 "$served_dir/qd.log" "$work/$tag-back.out:4" 1 0 "$text"
}

# Lets the processes stall.sh stopped go on MS milliseconds after it stopped them.
go_on_after() {   # ms
  local at now
  for _ in $(seq 1800); do [[ -s $work/stopped.at ]] && break; sleep 0.1; done
  at=$(cat "$work/stopped.at" 2>/dev/null) || return
  now=$(date +%s%3N)
  ((at + $1 > now)) && sleep "$(((at + $1 - now) / 1000)).$(printf %03d $(((at + $1 - now) % 1000)))"
  kill -CONT $(cat "$work/stopped") 2>/dev/null
}

# The server stalls (SIGSTOP) while a series ends; the program then ends as after a closed window.
# The child gets the message after about 10 s. The server goes on STALL_MS after it stopped, whatever
# the program waits for, or with 0 once the program has ended.
stalled_series() {   # prefix, machine, mounted folder, served folder, wrong, stall_ms, procs.sh arguments
  local p=$1 machine=$2 dir=$3 served_dir=$4 wrong=$5 stall_ms=$6 tag
  shift 6
  tag=${p%%:*}-$machine
  rm -f "$work/stopped" "$work/stopped.at"
  ((stall_ms > 0)) && { go_on_after "$stall_ms" & stall_timer=$!; }
  play "$tag-stalled" "$machine" "$(config "$tag-stalled" "$dir")" 1 "$wrong" --before-end "$work/stall.sh $*" --end-program
  local last ended_ms said
  last=$(tail -1 "$work/$tag-stalled.out" | awk '{print $1}')
  ended_ms=$(($(date +%s%3N) - ${last:-0}))
  if [[ -n $stall_timer ]]; then
    [[ -s $work/stopped.at ]] || kill "$stall_timer" 2>/dev/null   # the driver ended before the stall
    wait "$stall_timer"
    stall_timer=""
  fi
  stopped=$(tr '\n' ' ' < "$work/stopped" 2>/dev/null)
  said=$(grep -o 'after_ms [0-9]*' "$work/$tag-stalled.out" | awk '{print $2}')
  row "${p}server stalled (SIGSTOP) while a series ends" 1 "$served_dir/qd.log" "$work/$tag-stalled.out:$wrong" - 1 \
      "message after ${said:-?} ms; the process was gone ${ended_ms} ms after its last line"
  ((${said:-99999} >= 9000 && ${said:-99999} <= 13000)) || fail "the message did not come after about 10 s:"
  kill -CONT $stopped 2>/dev/null
  stopped=""
  rm -f "$work/stopped"
}

# The log moved away on the server shortly before a series ends: a new log is begun.
moved_log() {   # name, machine, mounted folder, served folder, wrong, expected written, expected messages
  local name=$1 machine=$2 dir=$3 served_dir=$4 wrong=$5 tag
  tag=move-$machine-$wrong
  play "$tag-prep" "$machine" "$(config "$tag" "$dir")" 1 6
  ls "$dir" >/dev/null   # a look into the folder, as a file manager's: fills a client's directory cache
  play "$tag" "$machine" "$(config "$tag" "$dir")" 1 "$wrong" --before-end "mv $served_dir/qd.log $served_dir/archiv.log"
  row "$name" 1 "$served_dir/qd.log" "$work/$tag.out:$wrong" "$6" "$7" \
      "archiv.log keeps $(count_records "$served_dir/archiv.log" 1 6 | awk '{print $1}') record"
}

# A full disk on the server: a small tmpfs as the served folder, two records, then full.
full_disk() {   # prefix, machine, mounted folder, served folder
  local p=$1 machine=$2 dir=$3 served_dir=$4 tag
  tag=${p%%:*}-full
  mkdir -p "$served_dir"
  echo "$served_dir" >> "$work/tmpfs.list"
  mount -t tmpfs -o size=64k,mode=0755 tmpfs "$served_dir" && chown nobody: "$served_dir" \
    || { fail "${p}no tmpfs for the full disk:"; return; }
  play "$tag-prep" "$machine" "$(config "$tag" "$dir")" 2 9
  # tmpfs counts whole pages: the log is filled up to one page with a record of fitting length (as
  # the program writes one), so that the next record needs a page that is no longer there
  python3 - "$served_dir/qd.log" <<'PY'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
need = 4096 - len(data) - 2
line = b'13.12.26 10:00:00  0 ok   0 falsch    0%  0.00 sec  ' + b'x' * (need - 52)
open(path, 'ab').write(bytes(b ^ 0x1F for b in line) + b'\r\n')
PY
  local before after kept
  before=$(md5sum < "$served_dir/qd.log")
  dd if=/dev/zero of="$served_dir/fill" bs=1k count=200 2>/dev/null
  play "$tag" "$machine" "$(config "$tag" "$dir")" 1 10
  after=$(md5sum < "$served_dir/qd.log")
  [[ $before == "$after" ]] && kept="the earlier records unchanged" || { kept="THE EARLIER RECORDS CHANGED"; failures=$((failures + 1)); }
  row "${p}full disk on the server" 1 "$served_dir/qd.log" "$work/$tag.out:10" 0 1 "$kept, $(stat -c %A "$served_dir/qd.log")"
}

# --- sshfs --------------------------------------------------------------------------------------------

sshfs_part() {
  local served=$work/served mnt base_opts good_opts port
  serve "$served"
  mkdir -p /run/sshd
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
  start_sshd() {
    /usr/sbin/sshd -f "$work/sshd_config" -E "$work/sshd.log" || return 1
    for _ in $(seq 50); do [[ -s $work/sshd.pid ]] && return 0; sleep 0.1; done
    return 1
  }
  # uid/gid: the files of the serving account ("nobody") show as this account's, as a child's own files
  # do on a school's server where both sides share the accounts; the program writes only into a log of
  # the running account's. (idmap=user would need a home folder of "nobody" to learn its number.)
  base_opts="IdentityFile=$work/clientkey,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,port=$port,uid=$(id -u),gid=$(id -g)"
  good_opts="$base_opts,reconnect,ServerAliveInterval=5,ServerAliveCountMax=3,dir_cache=no"
  mount_at() {   # mount point, served path, options
    mkdir -p "$1"
    sshfs "nobody@127.0.0.1:$2" "$1" -o "$3" 2>>"$work/sshfs.log"
  }

  start_sshd || { fail "sshfs: the private sshd did not start: $(cat "$work/sshd.log")"; return; }
  serve "$served"/{klasse7a,klasse7b,umzug,umzug2,punkt}
  mount_at "$work/mntA" "$served" "$good_opts" && mount_at "$work/mntB" "$served" "$good_opts" \
    && mount_at "$work/mntP" "$served/punkt" "$good_opts" \
    || { fail "sshfs could not mount: $(cat "$work/sshfs.log")"; return; }
  echo "sshd on 127.0.0.1:$port serves $served; mounts: $work/mntA, mntB (-o reconnect,ServerAliveInterval=5,ServerAliveCountMax=3,dir_cache=no), mntC (sshfs defaults)"

  # one series
  play one A "$(config a "$work/mntA/klasse7a")" 1 0
  row "sshfs: one series" 1 "$served/klasse7a/qd.log" "$work/one.out:0" 1 0 ""

  # two mounts ("machines") x 20 series into one folder at once
  local pa pb both
  play twoA A "$(config twoA "$work/mntA/klasse7b")" 20 1 & pa=$!
  play twoB B "$(config twoB "$work/mntB/klasse7b")" 20 2 & pb=$!
  wait $pa $pb
  both=$( (count_records "$served/klasse7b/qd.log" 20 1; count_records "$served/klasse7b/qd.log" 20 2) | awk '{s+=$1} END {print s}')
  row "sshfs: two mounts x 20 series, machine A" 20 "$served/klasse7b/qd.log" "$work/twoA.out:1" 20 0 ""
  row "sshfs: two mounts x 20 series, machine B" 20 "$served/klasse7b/qd.log" "$work/twoB.out:2" 20 0 "$both of 40 in the log"
  ls -l "$served/klasse7b/qd.log" | grep -q '^-r--r--r--' \
    || note "the shared log is not read-only afterwards: $(stat -c %A "$served/klasse7b/qd.log")"

  killed_and_back "sshfs: " A "$work/mntA/klasse7a" "$served/klasse7a" "$work/sshd.pid" start_sshd 0 "sshfs reconnected"

  # only the sessions stall; the listener still takes connections
  stalled_series "sshfs: " A "$work/mntA/klasse7a" "$served/klasse7a" 5 0 "$work/sshd.pid" below
  sleep 1
  note "the stalled record, once the server went on: $(times_in_log "$served/klasse7a/qd.log" 1 5) in the log; not reported again, the program had ended"

  moved_log "sshfs: log moved away on the server (dir_cache=no)" A "$work/mntA/umzug" "$served/umzug" 7 1 0
  # sshfs with its defaults (no reconnect: mounted only now, after the server was killed above)
  mount_at "$work/mntC" "$served" "$base_opts" || echo "sshfs could not mount mntC: $(tail -1 "$work/sshfs.log")"
  moved_log "sshfs: log moved away (sshfs default cache)" C "$work/mntC/umzug2" "$served/umzug2" 8 - -

  full_disk "sshfs: " A "$work/mntA/voll" "$served/voll"

  # LogFilePath is the mount point itself, and the mount goes away before the second series
  cat > "$work/unmount.sh" <<SH
#!/bin/bash
n=\$(cat $work/unmount.count 2>/dev/null || echo 0); echo \$((n + 1)) > $work/unmount.count
[[ \$n == 1 ]] && "$unmount" -u -z "$work/mntP"
exit 0
SH
  chmod +x "$work/unmount.sh"
  play point P "$(config point "$work/mntP")" 2 11 --before-end "$work/unmount.sh"
  local local_files
  local_files=$(ls -A "$work/mntP" | wc -l)
  row "sshfs: LogFilePath = the mount point, mount gone" 2 "$served/punkt/qd.log" "$work/point.out:11" 1 1 \
      "files in the local folder beneath: $local_files"
  ((local_files == 0)) || failures=$((failures + 1))
}

# --- SMB ----------------------------------------------------------------------------------------------

smb_part() {
  local served=$work/smbserved smb=$work/smb share=klassen user=nobody password
  password=qd-$RANDOM$RANDOM   # this run's only
  serve "$served"
  mkdir -p "$smb"/{private,lock,state,cache,run,ncalrpc,binddns,log}
  # Every folder the server keeps something in is named, so that nothing is shared with a system
  # Samba. No guest access: a guest's files are checked against another account's rights than the
  # ones smbd gives the folder's owner "nobody", and creating files is refused.
  cat > "$smb/smb.conf" <<CONF
[global]
  server role = standalone server
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = 445
  disable netbios = yes
  private dir = $smb/private
  lock directory = $smb/lock
  state directory = $smb/state
  cache directory = $smb/cache
  pid directory = $smb/run
  ncalrpc dir = $smb/ncalrpc
  binddns dir = $smb/binddns
  usershare path =
  log file = $smb/log/smbd.log
  log level = 1
  map to guest = Never
  load printers = no
  printcap name = /dev/null
  disable spoolss = yes
  # the RPC helpers would run as daemons of their own, beyond this script's reach; without them the
  # shares are not listed, but open by name
  rpc start on demand helpers = no
[$share]
  path = $served
  read only = no
  valid users = $user
CONF
  printf '%s\n%s\n' "$password" "$password" | smbpasswd -c "$smb/smb.conf" -s -a "$user" >>"$smb/log/smbpasswd.log" 2>&1 \
    || { fail "SMB: smbpasswd failed: $(tail -1 "$smb/log/smbpasswd.log")"; return; }

  start_smbd() {
    # a server killed just before may still hold the port for a moment
    for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/445) 2>/dev/null || break; sleep 0.1; done
    # a process group of its own: an ending smbd sends its whole group a SIGTERM
    setsid smbd --foreground --no-process-group -s "$smb/smb.conf" -l "$smb/log" >>"$smb/log/smbd.out" 2>&1 &
    echo $! > "$work/smbd.pid"
    for _ in $(seq 100); do
      kill -0 "$(cat "$work/smbd.pid")" 2>/dev/null || return 1
      (exec 3<>/dev/tcp/127.0.0.1/445) 2>/dev/null && return 0
      sleep 0.1
    done
    return 1
  }
  # One machine: its own smbnetfs mount, whose home holds its configuration (~/.smb) and the client
  # library's state. Run in the foreground mode, so that its process is this script's to end.
  mount_smb() {   # machine
    local home=$work/home/$1 mnt=$work/mnt-$1
    mkdir -p "$home/.smb" "$home/samba" "$mnt"
    # no browsing of the network: the server is named by its address in the path
    cat > "$home/.smb/smbnetfs.conf" <<CFG
smb_query_browsers "false"
use_libsecret "false"
auth "$user" "$password"
CFG
    chmod 600 "$home/.smb/smbnetfs.conf"   # smbnetfs ignores a password that others could read
    cat > "$home/.smb/smb.conf" <<CFG
[global]
  private dir = $home/samba
  lock directory = $home/samba
  state directory = $home/samba
  cache directory = $home/samba
  pid directory = $home/samba
  ncalrpc dir = $home/samba
CFG
    HOME=$home smbnetfs "$mnt" -f >>"$work/smbnetfs-$1.log" 2>&1 &
    echo $! > "$work/smbnetfs-$1.pid"
    for _ in $(seq 50); do mountpoint -q "$mnt" && return 0; sleep 0.1; done
    return 1
  }
  at() { echo "$work/mnt-$1/127.0.0.1/$share"; }   # the share as machine $1 sees it
  # After a failed request smbnetfs fails every access to that server at once for 3 s (its negative
  # cache, neg_cache_timeout), even when the server is back. A child's next series or next start
  # comes later than that; the scenarios wait it out.
  local smb_pause=4

  start_smbd || { fail "SMB: the private smbd did not start: $(tail -3 "$smb/log/smbd.log")"; return; }
  local machines="smb1 smb2 smb3" m
  for m in $machines; do mount_smb $m || { fail "SMB: smbnetfs could not mount for $m: $(tail -2 "$work/smbnetfs-$m.log")"; return; }; done
  echo "smbd on 127.0.0.1:445 shares $served as //127.0.0.1/$share (account $user); smbnetfs mounts $work/mnt-smb1, -smb2, -smb3 (defaults)"

  # A file written through one mount must be there through the others, or nothing below means much.
  serve "$served"/{klasse8a,umzug}
  echo "probe $$" > "$(at smb1)/klasse8a/probe" 2>>"$work/smbnetfs-smb1.log"
  local seen=0
  for m in smb2 smb3; do [[ $(timeout 30 cat "$(at $m)/klasse8a/probe" 2>/dev/null) == "probe $$" ]] && seen=$((seen + 1)); done
  rm -f "$served/klasse8a/probe"
  ((seen == 2)) || { fail "SMB: a file written through mnt-smb1 is not read back through the other mounts:"; return; }
  note "SMB: a file written through mnt-smb1 is read back through mnt-smb2 and mnt-smb3"

  play smb-one smb1 "$(config smb-one "$(at smb1)/klasse8a")" 1 0
  row "SMB: one series" 1 "$served/klasse8a/qd.log" "$work/smb-one.out:0" 1 0 ""

  # three machines x 15 series into one folder at once, each round into a new folder
  local round pids runs
  for round in 1 2 3 4 5; do
    serve "$served/runde$round"
    pids="" runs=""
    for m in 1 2 3; do
      play "smb-r$round-$m" "smb$m" "$(config "smb-r$round-$m" "$(at smb$m)/runde$round")" 15 "$m" & pids+=" $!"
      runs+=" $work/smb-r$round-$m.out:$m"
    done
    wait $pids
    row "SMB: 3 machines x 15 series at once, round $round" 15 "$served/runde$round/qd.log" "$runs" 45 - ""
    # A record that got the message may be kept on its machine and written at its next start: each
    # machine starts once more, without playing.
    pids=""
    for m in 1 2 3; do
      play "smb-r$round-$m-next" "smb$m" "$work/smb-r$round-$m.cfg" 0 0 & pids+=" $!"
    done
    wait $pids
    local found=0 doubles=0 damaged=0 f d g
    for m in 1 2 3; do
      read -r f d g <<<"$(count_records "$served/runde$round/qd.log" 15 "$m")"
      found=$((found + f)) doubles=$((doubles + d)) damaged=$g
    done
    note "round $round after a next start on each machine: $found of 45, $doubles doubled, $damaged damaged line(s)"
    ((doubles == 0 && damaged == 0)) || fail "round $round after the next starts:"
  done
  # Taking away the write bits through smbnetfs sets the DOS read-only attribute, which Samba keeps
  # apart from the file's mode (map readonly = no, its default).
  local log=$served/runde5/qd.log attrs
  attrs=$(timeout 30 smbclient -s "$smb/smb.conf" -U "$user%$password" "//127.0.0.1/$share" -c 'allinfo runde5\qd.log' 2>/dev/null \
          | sed -n 's/^attributes: *//p')
  note "SMB: the shared log afterwards: on the server $(stat -c %A "$log"), DOS attributes ${attrs:-unknown} (R = read-only);" \
       "through a mount $(stat -c %A "$(at smb1)/runde5/qd.log" 2>&1)"

  # The whole server stalls for 12 s; afterwards the program is started again on the same machine.
  stalled_series "SMB: " smb1 "$(at smb1)/klasse8a" "$served/klasse8a" 5 12000 "$work/smbd.pid"
  sleep "$smb_pause"
  play smb-next smb1 "$(config smb-next "$(at smb1)/klasse8a")" 1 6
  row "SMB: next start on that machine, one series" 1 "$served/klasse8a/qd.log" "$work/smb-next.out:6" 1 0 ""
  row "SMB: the stalled series' record after the next start" 1 "$served/klasse8a/qd.log" "-:5" 1 - \
      "$(times_in_log "$served/klasse8a/qd.log" 1 5) time(s) in the log; once is right"

  killed_and_back "SMB: " smb1 "$(at smb1)/klasse8a" "$served/klasse8a" "$work/smbd.pid" start_smbd "$smb_pause" \
      "smbnetfs connected anew (${smb_pause} s after the server was back)"

  moved_log "SMB: log moved away on the server" smb2 "$(at smb2)/umzug" "$served/umzug" 7 1 0

  full_disk "SMB: " smb3 "$(at smb3)/voll" "$served/voll"
}

wants sshfs && sshfs_part
wants smb && smb_part

echo
printf "$format\n" "scenario" "series" "written" "lost" "doubles" "damaged" "messages" "end_freeze" "freeze_ms" "outcome_ms" "result" "note"
printf '%s\n' "${results[@]}"
echo
echo "written: records in the log; lost: series that ended without a message but whose record is missing;"
echo "doubles: records more than once in the log; damaged: lines of the log that are no whole record;"
echo "end_freeze: the longest time the window's event loop did not run between \"&Ende\" and the outcome"
echo "(the summary and the log); freeze_ms: the same over the whole play (answers, rewards, machine load);"
echo "outcome_ms: the longest time from \"&Ende\" to the record written or the message shown."
if ((failures > 0)); then
  echo "$failures scenario(s) did not end as expected."
  exit 1
fi
echo "All scenarios that ran ended as expected."
((skipped == 0)) || exit 77
