#!/bin/bash
# The real program on a private X server (Xvfb), under a real reparenting window manager (openbox)
# or under none, driven from outside by keys and mouse as a child would (xdotool), and measured by
# what the window manager reports (xwininfo, xprop):
#   window_manager.sh returns openbox|none <qd>
#       five series in a row, the exercise window dragged elsewhere before the last three: the title
#       window comes back frame on frame where the exercise window stood, from the first return
#       on; both windows keep their designed outer sizes, and the exercise window opens at (30, 30).
#   window_manager.sh background openbox <qd>
#       "-bkg": neither a click on the background nor a request to raise it (as a task bar sends)
#       puts the background over the title window, before and after a series, and the title window
#       comes back from the series frame on frame there too.
# Exits 77 (skipped) when a tool is missing. Every wait is bounded; the processes end with the script.
set -uo pipefail
mode=$1 wm=$2 qd=$3

for tool in Xvfb xdotool xprop xwininfo $([[ $wm == openbox ]] && echo openbox); do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d)
chmod 700 "$scratch"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  sleep 0.2
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [[ -s $scratch/qd.log ]] && sed 's/^/  qd: /' "$scratch/qd.log" >&2; exit 1; }
# A wrong place or size is reported, and the run goes on to show every fault at once.
faults=0
expect() {   # what, got, wanted
  [[ $2 == "$3" ]] && return 0
  echo "FAIL: $1: $2, not $3" >&2
  faults=$((faults + 1))
}

# Polls a command up to $1 tenths of a second; true as soon as it succeeds.
until_ok() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
pids+=($!)
until_ok 100 test -s "$scratch/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$scratch/display")
# the program chooses its window system itself, as for a user who chose none
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$scratch XDG_CONFIG_HOME=$scratch HOME=$scratch QD_MESSAGE_LOG=$scratch/messages

if [[ $wm == openbox ]]; then
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  pids+=($!)
  until_ok 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
fi

args=(cfg="$scratch/none.cfg")
[[ $mode == background ]] && args=(-bkg "${args[@]}")
"$qd" "${args[@]}" >"$scratch/qd.log" 2>&1 &
qd_pid=$!
pids+=($qd_pid)

# The one visible window with exactly this caption.
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
title_shown() { [[ -n $(window "Quindaro v1.0") ]]; }
exercise_shown() { [[ -n $(window "Winkel mit dem Geodreieck ablesen") ]]; }

# "left top width height" of the window's outer rectangle: its inner one and the frame that the
# window manager reports around it (none without a window manager).
outer() {
  local x y w h l=0 r=0 t=0 b=0 ext
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                               /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  [[ -n $ext ]] && read -r l r t b <<<"$ext"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

moved_from() { [[ $(outer "$1" | cut -d' ' -f1,2) != "$2" ]]; }
outer_is() { [[ $(outer "$1") == "$2" ]]; }
# The outer rectangle once it is the wanted one, or as it stands after 5 s: the window manager
# frames and places a window a moment after it is shown, later on a busy machine.
outer_when() {
  until_ok 50 outer_is "$1" "$2"
  outer "$1"
}

# Gives a window the keyboard, the way its window manager (or, without one, the server) does.
focus() {
  if [[ $wm == openbox ]]; then xdotool windowactivate --sync "$1" >/dev/null 2>&1
  else xdotool windowfocus --sync "$1" >/dev/null 2>&1; fi
  sleep 0.2
}

# "Grundlagen" > "Winkel ablesen" on the title window: a series with a typed answer.
start_series() {
  for _ in 1 2 3; do
    focus "$(window "Quindaro v1.0")"
    xdotool key --clearmodifiers alt+g
    sleep 0.4
    xdotool key a
    until_ok 50 exercise_shown && return 0
    xdotool key Escape Escape   # a menu left open
  done
  fail "the exercise window did not open"
}

# Escape in the answer field ends the series, "&Ok" of the summary closes the window.
end_series() {
  local e=$1
  for _ in 1 2 3; do
    focus "$e"
    xdotool key Escape
    sleep 0.4
    xdotool key --clearmodifiers alt+o
    until_ok 50 title_shown && return 0
  done
  fail "the exercise window did not close"
}

# Drags a window by its caption bar (between the frame's top edge and the inner window) by dx, dy,
# as a child moves it; returns once the window has moved. Without a window manager there is no
# caption bar: the window is moved by the server.
drag() {
  local e=$1 dx=$2 dy=$3 fx fy fw fh inner_top cx cy
  read -r fx fy fw fh < <(outer "$e")
  if [[ $wm == none ]]; then
    xdotool windowmove --sync "$e" $((fx + dx)) $((fy + dy))
    sleep 0.2
    return
  fi
  inner_top=$(xwininfo -id "$e" | awk '/Absolute upper-left Y/ { print $NF }')
  cx=$((fx + fw / 2)) cy=$(((fy + inner_top) / 2))
  xdotool mousemove --sync $cx $cy mousedown 1 sleep 0.2 mousemove --sync $((cx + dx / 2)) $((cy + dy / 2)) \
    sleep 0.1 mousemove --sync $((cx + dx)) $((cy + dy)) sleep 0.2 mouseup 1
  until_ok 30 moved_from "$e" "$fx $fy"
  local before now
  now=$(outer "$e")
  for _ in $(seq 20); do   # until the window manager has finished the move
    before=$now
    sleep 0.2
    now=$(outer "$e")
    [[ $now == "$before" ]] && break
  done
}

until_ok 400 title_shown || fail "the title window did not appear within 40 s"
title=$(window "Quindaro v1.0")
read -r tx ty tw th < <(outer_when "$title" "208 174 608 420")
expect "title window's outer size at start" "${tw}x$th" 608x420
expect "title window's place at start" "($tx, $ty)" "(208, 174)"
echo "title window at start: outer ($tx, $ty) ${tw}x$th"

case $mode in
returns)
  # where each exercise window is dragged to before it closes (none for the first two)
  moves=("0 0" "0 0" "90 40" "-10 150" "200 7")
  for n in 1 2 3 4 5; do
    start_series
    e=$(window "Winkel mit dem Geodreieck ablesen")
    read -r ex ey ew eh < <(outer_when "$e" "30 30 952 655")
    expect "series $n: the exercise window opens at" "($ex, $ey) ${ew}x$eh" "(30, 30) 952x655"
    read -r dx dy <<<"${moves[n - 1]}"
    if ((dx || dy)); then
      drag "$e" "$dx" "$dy"
      read -r ex ey ew eh < <(outer "$e")
      [[ "$ex $ey" != "30 30" ]] || fail "series $n: the exercise window could not be dragged"
    fi
    end_series "$e"
    read -r tx ty tw th < <(outer_when "$title" "$ex $ey 608 420")
    echo "return $n: exercise window stood at ($ex, $ey), title window came back at ($tx, $ty) ${tw}x$th"
    expect "return $n: the title window comes back at" "($tx, $ty)" "($ex, $ey)"
    expect "return $n: the title window's outer size" "${tw}x$th" 608x420
  done
  ;;
background)
  back=$(xdotool search --name "^BackGround\$" | head -1)
  [[ -n $back ]] || fail "no background window"
  # The window manager's stacking, bottom first: the title window must stand above the background.
  above() {
    local list t b
    list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ,)
    t=$(printf '0x%x' "$title") b=$(printf '0x%x' "$back")
    awk -v t="$t" -v b="$b" '{ for (i = 1; i <= NF; i++) { if ($i == t) ti = i; if ($i == b) bi = i } }
                             END { exit !(ti > bi && bi > 0) }' <<<"$list"
  }
  check() {
    sleep 0.3
    if until_ok 30 above; then
      echo "$1: title window above the background"
    else
      expect "$1: the window manager's stacking" "$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //')" \
        "the title window above the background"
    fi
  }
  check "at start"
  xdotool mousemove --sync 1000 740 click 1
  check "after a click on the background"
  xdotool windowraise "$back"
  check "after a request to raise the background"
  start_series
  e=$(window "Winkel mit dem Geodreieck ablesen")
  read -r ex ey ew eh < <(outer_when "$e" "30 30 952 655")
  end_series "$e"
  read -r tx ty tw th < <(outer_when "$title" "$ex $ey 608 420")
  expect "the title window comes back over the background at" "($tx, $ty) ${tw}x$th" "($ex, $ey) 608x420"
  xdotool mousemove --sync 1000 740 click 1
  check "after a series and a click on the background"
  xdotool windowraise "$back"
  check "after a series and a request to raise the background"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
kill -0 $qd_pid 2>/dev/null || fail "the program ended"
((faults == 0)) || fail "$faults faults"
echo "ok: $mode under $wm"
