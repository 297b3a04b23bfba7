#!/bin/bash
# Plays the program with the real Orca screen reader and checks from Orca's own log what a child who
# cannot see the screen hears: one series of "falsche Winkelarten" (two right answers, one wrong,
# Ende, Ok; after the wrong answer's box the task is heard again) and one exercise of "Griechische
# Buchstaben", all by keyboard at a child's pace.
#
#   tools/orca-check.sh [PROGRAM]        (default build/qd; QD_ORCA_PACE=seconds per step, default 2)
#
# Everything runs privately: its own X server (Xvfb), session bus and accessibility bus, and a home
# folder of its own for Orca's settings, so it neither sees nor disturbs a desktop. Speech is off;
# Orca's debug log is kept (QD_ORCA_LOG, default build/orca-check.log) and read afterwards.
# Exit status: 0 all heard, 1 something not heard (listed), 77 not checked: Orca or a helper is not
# installed, or another Orca of this user kept running or ended this one.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/qd}
log=${QD_ORCA_LOG:-$here/build/orca-check.log}

# Orca and python3-pyatspi are Debian's: their Python is the system's, whatever else is on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
for tool in orca Xvfb dbus-run-session xdotool "$python"; do
    command -v "$tool" >/dev/null || { echo "orca-check: $tool is not installed; skipped"; exit 77; }
done
launcher=$(ls /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher 2>/dev/null | head -1)
[ -n "$launcher" ] || { echo "orca-check: at-spi-bus-launcher is not installed; skipped"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "orca-check: python3-pyatspi is not installed; skipped"; exit 77; }
[ -x "$program" ] || { echo "orca-check: no program at $program"; exit 1; }

# Orca runs once per user: a second one refuses to start, and "orca --replace" would end the other
# (someone else's check, or a desktop's screen reader). Checks on one machine take turns through a
# lock, and each waits until no other Orca of this user is left.
exec 9>"/tmp/orca-check.$(id -u).lock"
flock -w 900 9 || { echo "orca-check: another check held the lock for 15 minutes"; exit 1; }
for i in $(seq 300); do
    pgrep -u "$(id -u)" -x orca >/dev/null || break
    [ "$i" = 1 ] && echo "orca-check: waiting for another Orca of this user to end"
    [ "$i" = 300 ] && { echo "orca-check: another Orca of this user keeps running; skipped"; exit 77; }
    sleep 2
done

work=$(mktemp -d /tmp/orca-check.XXXXXX)
cleanup() {
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# An X server with a free display number of its own.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "orca-check: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
       XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/home/.cache"
export QD_ORCA_LAUNCHER="$launcher" QD_ORCA_PROGRAM="$program" QD_ORCA_LOG="$log"
export QD_ORCA_PACE=${QD_ORCA_PACE:-2}
# German where the machine has it, else any UTF-8 locale: the program's texts are the same.
if locale -a 2>/dev/null | grep -qi '^de_DE.utf'; then export LANG=de_DE.UTF-8; else export LANG=C.UTF-8; fi
unset LC_ALL

dbus-run-session -- "$python" "$here/tools/orca_play.py"
