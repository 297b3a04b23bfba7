#!/bin/bash
# The real program on a private X server (Xvfb 1024x768) under a real window manager with the panel
# its desktop has, or under none, driven from outside by keys and mouse as a child would (xdotool),
# and measured by what the window manager reports (xwininfo, xprop) and by what the screen shows (xwd):
#   window_manager.sh none|openbox|xfwm4|kwin_x11|mutter|icewm|fluxbox <qd>
# Normal mode:
#   - the title window at start, centred, its designed outer size;
#   - five series in a row, the exercise window dragged elsewhere before the last three: it opens
#     at (30, 30) in its designed outer size, grown only where a tall caption bar would cut its
#     content (the groups need a client area of 941 x 621), and the title window comes back frame
#     on frame where it stood, from the first return on;
#   - the log viewer at its designed outer place and size, the progress window at its outer size.
# Background mode ("-bkg"), with a window of another program and the panel on the screen before:
#   - the background covers both, stays off the task bar, and the program's windows stand above it,
#     also after a click on the background and after a request to raise it or the other program,
#     and while a message box or the log viewer is open (fluxbox shows its toolbar, whose buttons
#     change the workspace, over a full-screen window whose own windows lose the keyboard);
#   - when the program ends, the panel and the other window are seen again.
# Exits 77 (skipped) when a tool or the window manager is missing. Every wait is bounded; the
# processes end with the script.
set -uo pipefail
PS4='+[$SECONDS] '
wm=$1 qd=$2

panel=
case $wm in
  none) ;;
  openbox | kwin_x11 | mutter) panel=tint2 ;;
  xfwm4) panel=xfce4-panel ;;
  icewm | fluxbox) ;;   # their own task bar
  *) echo "unknown window manager $wm" >&2; exit 2 ;;
esac
for tool in Xvfb xdotool xprop xwininfo xwd xlogo od $([[ $wm != none ]] && echo "$wm dbus-launch") $panel; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d)
chmod 700 "$scratch"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  sleep 0.3
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$scratch"/qd*.log "$scratch"/wm.log "$scratch"/panel.log "$scratch"/xvfb.log; do
    [[ -s $f ]] && sed "s|^|  $(basename "$f" .log): |" "$f" | tail -20 >&2
  done
  exit 1
}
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

# A private X server. With several of these checks at once (ctest -j), a window manager was seen
# now and then not to reach the new server its check had just started, cause unknown. So the
# display is not left to Xvfb's own search (-displayfd tries the displays of running servers): the
# number is chosen here, from 60 up, among those without a lock or socket; a server that finds its
# number taken after all ends without harm, and the next number is tried. -displayfd only tells
# when the server is ready. (A window manager that ends at its start is started again, below.)
xvfb_ready() { [[ -s $scratch/display ]] || ! kill -0 "$1" 2>/dev/null; }
for ((n = 60; ; n++)); do
  ((n < 160)) || fail "no free display for a private X server"
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  rm -f "$scratch/display"
  Xvfb :$n -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  until_ok 100 xvfb_ready $xvfb_pid
  if [[ -s $scratch/display ]] && kill -0 $xvfb_pid 2>/dev/null; then
    pids+=($xvfb_pid)
    break
  fi
  kill $xvfb_pid 2>/dev/null
done
export DISPLAY=:$n
# the program chooses its window system itself, as for a user who chose none
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
export XDG_RUNTIME_DIR=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
  XDG_CACHE_HOME=$scratch/cache HOME=$scratch
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$scratch/logs"

# The desktop: a session bus, the window manager and its panel (xfce4-panel with one panel of a task
# list and a clock at the top, as Xfce has it; tint2 at the bottom; icewm's own task bar).
if [[ $wm != none ]]; then
  eval "$(dbus-launch --sh-syntax)"
  pids+=("$DBUS_SESSION_BUS_PID")
  start_wm() {
    case $wm in
      openbox) openbox --sm-disable ;;
      xfwm4) xfwm4 --compositor=off ;;
      kwin_x11) kwin_x11 ;;
      mutter) mutter --x11 --replace ;;
      icewm) icewm ;;
      fluxbox) fluxbox ;;
    esac >>"$scratch/wm.log" 2>&1 &
    wm_pid=$!
    pids+=($wm_pid)
  }
  # A busy machine may take a while (up to a minute) to bring a window manager up. One that ends
  # at once (with several of these checks at once it was seen not to reach its new X server) is
  # started again, twice at most.
  wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
  wm_up_or_ended() { wm_up || ! kill -0 "$wm_pid" 2>/dev/null; }
  for attempt in 1 2 3; do
    start_wm
    until_ok 600 wm_up_or_ended
    wm_up && break
    kill -0 $wm_pid 2>/dev/null && fail "$wm did not start"
    echo "$wm ended at its start (attempt $attempt; X server $(kill -0 $xvfb_pid 2>/dev/null && echo running || echo gone)," \
      "$(xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && echo reachable || echo unreachable)): $(tail -1 "$scratch/wm.log")"
    ((attempt < 3)) || fail "$wm did not start (it ended)"
    sleep 1
  done
  if [[ $panel == xfce4-panel ]]; then
    conf=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$conf"
    cat >"$conf/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
    <property name="plugin-2" type="string" value="clock"/>
  </property>
</channel>
EOF
  fi
  if [[ -n $panel ]]; then
    $panel >"$scratch/panel.log" 2>&1 &
    pids+=($!)
  fi
fi

# The work area the window manager leaves beside its panels: "left top width height".
workarea() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d , | cut -d' ' -f1-4; }
has_panel() { local a; a=$(workarea); [[ -n $a && $a != "0 0 1024 768" ]]; }
if [[ $wm != none ]]; then
  until_ok 300 has_panel || fail "no panel came up under $wm (work area: $(workarea))"
  read -r wax way waw wah < <(workarea)
  # a point in the middle of the panel, beside the work area
  if ((way > 0)); then panel_point="512 $((way / 2))"; else panel_point="512 $(((way + wah + 768) / 2))"; fi
  echo "panel: work area ($wax, $way) ${waw}x$wah, a point of the panel at ($panel_point)"
fi

# The one visible window with exactly this caption.
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
shown() { [[ -n $(window "$1") ]]; }
title_shown() { shown "Quindaro v1.0"; }
exercise_shown() { shown "Winkel mit dem Geodreieck ablesen"; }

# The frame the window manager reports around a window: "left right top bottom" (none: zeros).
frame_of() {
  local ext
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  echo "${ext:-0 0 0 0}"
}
# "left top width height" of the window's inner (client) rectangle.
inner() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                           /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}
# "left top width height" of the window's outer rectangle: its inner one and the frame around it.
outer() {
  local x y w h l r t b
  read -r x y w h < <(inner "$1")
  read -r l r t b < <(frame_of "$1")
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
# Waits until the window manager has framed the window (at most 5 s).
framed() { [[ $wm == none ]] || until_ok 50 sh -c "xprop -id $1 _NET_FRAME_EXTENTS | grep -q ="; }
max() { echo $(($1 > $2 ? $1 : $2)); }
# The outer size a window should have: its designed one, grown where the frame would leave its
# content less than it needs. designed width, height, needed client width, height, then the window.
wanted_size() {
  local l r t b
  read -r l r t b < <(frame_of "$5")
  echo "$(max "$1" $(($3 + l + r)))x$(max "$2" $(($4 + t + b)))"
}

# Gives a window the keyboard, the way its window manager (or, without one, the server) does.
focus() {
  if [[ $wm != none ]]; then xdotool windowactivate --sync "$1" >/dev/null 2>&1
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

# "Programm" > item (by its access key) on the title window; waits for the window of that caption.
open_from_menu() {
  local key=$1 caption=$2
  for _ in 1 2 3; do
    focus "$(window "Quindaro v1.0")"
    xdotool key --clearmodifiers alt+o
    sleep 0.4
    xdotool key "$key"
    until_ok 50 shown "$caption" && return 0
    xdotool key Escape Escape
  done
  fail "\"$caption\" did not open"
}
close_window() {   # Escape closes a dialog that has the keyboard
  local w=$1 caption=$2
  for _ in 1 2 3; do
    focus "$w"
    xdotool key Escape
    until_ok 30 sh -c "! xdotool search --onlyvisible --name '^$caption\$' | grep -q ." && return 0
  done
  fail "\"$caption\" did not close"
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
  inner_top=$(inner "$e" | cut -d' ' -f2)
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

# What the screen shows: colour_at x y gives "rrggbb" of the picture taken by shoot, of the whole
# screen or, given a window, of that window alone (the screen's picture leaves out what is drawn in
# another visual, as the program's windows may be).
shoot() {
  if (($#)); then xwd -silent -id "$1"; else xwd -silent -root; fi >"$scratch/screen.xwd" 2>/dev/null
}
colour_at() {
  local f=$scratch/screen.xwd header size colours bpp bpl
  # the header's words are big-endian: its size, ..., bits per pixel (12th), bytes per line (13th),
  # colours (20th); each colour takes 12 bytes
  read -r -a header < <(od -An -tu4 --endian=big -N 80 "$f" | tr -s ' \n' ' ')
  size=${header[0]} bpp=${header[11]} bpl=${header[12]} colours=${header[19]}
  # 24 or 32 bits a pixel, lowest byte first: blue, green, red
  od -An -tx1 -j $((size + colours * 12 + $2 * bpl + $1 * bpp / 8)) -N 3 "$f" | awk '{ print $3 $2 $1 }'
}
teal=008080   # the background's colour
# The background's colour, or nearly: KWin dims the window a modal dialog stands on a little.
is_teal() {
  local c=${1:-000000}
  (( 16#${c:0:2} <= 24 && (16#${c:2:2} - 128) ** 2 <= 576 && (16#${c:4:2} - 128) ** 2 <= 576 ))
}

# Without a window manager there is no panel to hide.
panel_covered=yes raised_other_covered=yes
[[ $wm == none ]] && panel_covered=no
other_covered=yes   # whether the other program's window must be hidden at the moment

cfg=$scratch/qd.cfg
printf 'LogFilePath=%s/logs/\r\n' "$scratch" >"$cfg"
export QD_MESSAGE_LOG=$scratch/messages

# ---------------------------------------------------------------------------- normal mode
"$qd" cfg="$cfg" >"$scratch/qd.log" 2>&1 &
qd_pid=$!
pids+=($qd_pid)
until_ok 400 title_shown || fail "the title window did not appear within 40 s"
title=$(window "Quindaro v1.0")
framed "$title"
title_size=$(wanted_size 608 420 0 393 "$title")
read -r tx ty tw th < <(outer_when "$title" "208 174 ${title_size/x/ }")
echo "title window at start: outer ($tx, $ty) ${tw}x$th, frame (l r t b) $(frame_of "$title")"
expect "title window's place at start" "($tx, $ty)" "(208, 174)"
expect "title window's outer size at start" "${tw}x$th" "$title_size"

# where each exercise window is dragged to before it closes (none for the first two)
moves=("0 0" "0 0" "90 40" "-10 150" "200 7")
for n in 1 2 3 4 5; do
  start_series
  e=$(window "Winkel mit dem Geodreieck ablesen")
  framed "$e"
  size=$(wanted_size 952 655 941 621 "$e")
  read -r ex ey ew eh < <(outer_when "$e" "30 30 ${size/x/ }")
  read -r _ _ cw ch < <(inner "$e")
  ((n == 1)) && echo "exercise window: outer ($ex, $ey) ${ew}x$eh, client ${cw}x$ch, frame (l r t b) $(frame_of "$e")"
  expect "series $n: the exercise window opens at" "($ex, $ey) ${ew}x$eh" "(30, 30) $size"
  ((cw >= 941 && ch >= 621)) || expect "series $n: the exercise window's client area" "${cw}x$ch" "941x621 or more"
  read -r dx dy <<<"${moves[n - 1]}"
  if ((dx || dy)); then
    sleep 3.5   # the program sees to its window's place in the two seconds after it came up
    drag "$e" "$dx" "$dy"
    read -r ex ey ew eh < <(outer "$e")
    [[ "$ex $ey" != "30 30" ]] || fail "series $n: the exercise window could not be dragged"
  fi
  end_series "$e"
  read -r tx ty tw th < <(outer_when "$title" "$ex $ey ${title_size/x/ }")
  echo "return $n: exercise window stood at ($ex, $ey), title window came back at ($tx, $ty) ${tw}x$th"
  expect "return $n: the title window comes back at" "($tx, $ty)" "($ex, $ey)"
  expect "return $n: the title window's outer size" "${tw}x$th" "$title_size"
done

open_from_menu p qd.log
v=$(window qd.log)
read -r vx vy vw vh < <(outer_when "$v" "192 116 595 334")
echo "log viewer: outer ($vx, $vy) ${vw}x$vh, frame (l r t b) $(frame_of "$v")"
expect "the log viewer's outer place and size" "($vx, $vy) ${vw}x$vh" "(192, 116) 595x334"
close_window "$v" qd.log

open_from_menu v Verlauf
v=$(window Verlauf)
framed "$v"
read -r _ _ pw ph < <(outer_when "$v" "$(outer "$v" | cut -d' ' -f1,2) 740 520")
echo "progress window: outer ${pw}x$ph"
expect "the progress window's outer size" "${pw}x$ph" 740x520
close_window "$v" Verlauf

kill -0 $qd_pid 2>/dev/null || fail "the program ended"
focus "$title"
xdotool key --clearmodifiers alt+e
until_ok 100 sh -c "! kill -0 $qd_pid" || fail "\"Ende\" did not end the program"

# ---------------------------------------------------------------------------- background mode
xlogo -geometry 120x120+860+300 >/dev/null 2>&1 &   # beside the title window, wherever it stands
pids+=($!)
until_ok 100 shown xlogo || fail "xlogo did not come up"
other=$(window xlogo)
sleep 0.5
read -r ox oy ow oh < <(inner "$other")
other_point="$((ox + ow / 2)) $((oy + oh / 2))"
shoot
other_colour=$(colour_at $other_point)
is_teal "$other_colour" && fail "the other program's window shows the background's colour before the program runs"
if [[ $wm != none ]]; then
  panel_colour=$(colour_at $panel_point)
  is_teal "$panel_colour" && fail "the panel shows the background's colour before the program runs"
fi

# the boxes of background mode are real ones, as the child sees them
QD_MESSAGE_LOG= "$qd" -bkg cfg="$cfg" >"$scratch/qd-bkg.log" 2>&1 &
qd_pid=$!
pids+=($qd_pid)
until_ok 400 title_shown || fail "the title window did not appear over the background within 40 s"
title=$(window "Quindaro v1.0")
back=$(xdotool search --name "^BackGround\$" | head -1)
[[ -n $back ]] || fail "no background window"
until_ok 50 outer_is "$back" "0 0 1024 768"
expect "the background covers the screen" "$(outer "$back")" "0 0 1024 768"
states=$(xprop -id "$back" _NET_WM_STATE 2>/dev/null)
[[ $states == *_NET_WM_STATE_SKIP_TASKBAR* ]] || expect "the background's window states" "$states" "off the task bar"

# The window manager's stacking, bottom first: each of the program's windows stands above the
# background.
above() {   # window, below it
  local list t b
  list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ,)
  t=$(printf '0x%x' "$1") b=$(printf '0x%x' "$2")
  awk -v t="$t" -v b="$b" '{ for (i = 1; i <= NF; i++) { if ($i == t) ti = i; if ($i == b) bi = i } }
                           END { exit !(ti > bi && bi > 0) }' <<<"$list"
}
# What the child sees: the background's colour where the panel and the other program's window are,
# unless the program's own window (given by its outer rectangle) stands over that point.
covers() {   # left top width height, x y
  (($5 >= $1 && $5 < $1 + $3 && $6 >= $2 && $6 < $2 + $4))
}
hidden() {
  shoot
  [[ $other_covered == no ]] || covers "$@" $other_point || is_teal "$(colour_at $other_point)" || return 1
  [[ $panel_covered == no ]] || covers "$@" $panel_point || is_teal "$(colour_at $panel_point)" || return 1
}
seen() {   # the middle of the window does not show the background
  read -r _ _ ww wh < <(inner "$1")
  shoot "$1"
  local middle
  middle=$(colour_at $((ww / 2)) $((wh / 2)))
  [[ -n $middle ]] && ! is_teal "$middle"
}
check() {   # what happened, the program's window that must stand above the background
  local w=$2 ww wh
  sleep 0.3
  if [[ $wm == none ]] || until_ok 30 above "$w" "$back"; then :; else
    expect "$1: the window manager's stacking" "$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //')" \
      "the program's window above the background"
  fi
  if ! until_ok 30 hidden $(outer "$w"); then
    expect "$1: the panel and the other program's window" \
      "panel $(colour_at $panel_point 2>/dev/null), other window $(colour_at $other_point)" "hidden ($teal)"
  fi
  if ! until_ok 30 seen "$w"; then
    expect "$1: the middle of the program's window" "$(colour_at $((ww / 2)) $((wh / 2)))" "not the background"
  fi
  local hid=()
  [[ $other_covered == yes ]] && hid+=("the other program's window")
  [[ $panel_covered == yes ]] && hid+=("the panel")
  echo "$1: the program's window above the background; hidden by the background or under the program's window:" \
    "${hid[*]:-nothing checked}"
}
check "at start" "$title"
xdotool mousemove --sync 900 650 click 1
check "after a click on the background" "$title"
xdotool mousemove --sync $other_point click 1
check "after a click where the other program's window is" "$title"
xdotool windowraise "$back"
check "after a request to raise the background" "$title"
xdotool windowactivate "$other" 2>/dev/null
other_covered=$raised_other_covered
check "after the other program asked to be raised" "$title"
other_covered=yes
# from here on it is behind the background again, at the latest once the program's window is raised
xdotool windowactivate "$title" 2>/dev/null
start_series
e=$(window "Winkel mit dem Geodreieck ablesen")
check "the exercise window" "$e"
xdotool mousemove --sync 900 700 click 1
check "the exercise window, after a click on the background" "$e"
end_series "$e"
check "after a series" "$title"
xdotool mousemove --sync 900 650 click 1
check "after a series and a click on the background" "$title"

# A message box and the log viewer, shown as the child sees them: the box of the information, then
# the box that finds no practice log (no series was long enough to be written), then the viewer.
box_open() {   # access key of the menu "Programm", the caption of the window it brings
  for _ in 1 2 3; do
    focus "$title"
    xdotool key --clearmodifiers alt+o
    sleep 0.4
    xdotool key "$1"
    until_ok 50 shown "$2" && return 0
    xdotool key Escape Escape
  done
  fail "\"$2\" did not open in background mode"
}
box_close() {   # the box's caption; Enter presses its button
  local w
  for _ in 1 2 3; do
    w=$(window "$1")
    [[ -z $w ]] && return 0
    focus "$w"
    xdotool key Return
    until_ok 30 sh -c "! xdotool search --onlyvisible --name '^$1\$' | grep -q ." && return 0
  done
  fail "\"$1\" did not close"
}
box_open i Information
check "an information box" "$(window Information)"
box_close Information
box_open p Quindaro
check "the box that finds no practice log" "$(window Quindaro)"
box_close Quindaro
until_ok 50 shown qd.log || fail "the log viewer did not open in background mode"
v=$(window qd.log)
check "the log viewer" "$v"
close_window "$v" qd.log
check "after the log viewer" "$title"

focus "$title"
xdotool key --clearmodifiers alt+e
until_ok 100 sh -c "! kill -0 $qd_pid" || fail "\"Ende\" did not end the program in background mode"
sleep 0.5
shoot
expect "the other program's window after the end" "$(colour_at $other_point)" "$other_colour"
[[ $wm == none ]] || expect "the panel after the end" "$(colour_at $panel_point)" "$panel_colour"
echo "at the end: the other program's window$([[ $wm != none ]] && echo " and the panel") seen again"

((faults == 0)) || fail "$faults faults"
echo "ok: under $wm"
