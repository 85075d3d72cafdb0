#!/usr/bin/env bash
# The program's life on a real X server with icewm (run under
# scripts/with-desktop): the real binary in a private application directory,
# signing in against the demo portal on a free loopback port.
#
#   lifecycle_x11_test.sh <mode> <brivana> <make_db> <demo_portal> <source dir>
#
# mode "tray":   sign in; the banner and the tray icon with its tip appear;
#                a closed banner comes back on a second start of the program
#                and on a double click; the menu's exit ends the process and
#                takes the icon away.
# mode "cancel": Cancel on the sign-in window ends the process and no tray
#                icon is ever added; mode "closebox": the same with the
#                window's close box.
set -euo pipefail
mode=$1 brivana=$2 make_db=$3 demo_portal=$4 src=$5

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no DISPLAY (run under scripts/with-desktop)"
  exit 77
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
# until_true <seconds> <command...>: polls every 0.1 s.
until_true() {
  local limit=$(( $1 * 10 )) n=0; shift
  until "$@"; do
    n=$((n + 1)); [ $n -ge $limit ] && return 1
    sleep 0.1
  done
}
alive() { [ -e "/proc/$1" ] && ! awk '{exit ($3 == "Z") ? 0 : 1}' "/proc/$1/stat" 2>/dev/null; }
gone() { ! alive "$1"; }
# ended_well <pid> <what> <output file>: the program, once it has ended,
# exited with status 0; otherwise the test fails with the status and output.
# The wait runs in this shell: in a command substitution it would run in a
# child shell, which cannot wait for this shell's children and, when this
# shell has not yet collected the ended process, reports a failure of its own.
ended_well() {
  local status=0
  wait "$1" || status=$?
  [ "$status" = 0 ] || fail "$2 failed (exit status $status): $(cat "$3")"
}
# Searches walk the window tree, which fails when a window goes during the
# walk: a failed search finds nothing rather than ending the test.
visible_window() { { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | head -n1; }
has_window() { [ -n "$(visible_window "$1")" ]; }
no_window() { [ -z "$(visible_window "$1")" ]; }
# The id of a window on screen, looked for up to 5 s; ends the test without one.
window_id() {
  local id="" n=0
  until [ -n "$id" ] || [ $n -ge 50 ]; do
    id=$(visible_window "$1")
    [ -n "$id" ] || { n=$((n + 1)); sleep 0.1; }
  done
  [ -n "$id" ] || fail "no window named $1"
  echo "$id"
}
# The program's icon inside the desktop's system tray: "x y w h" or nothing
# (read a few times before it counts as nothing: a walk of the tray's windows
# fails when one of them goes during it).
tray_icon() {
  local tray found attempt
  for attempt in 1 2 3 4 5; do
    tray=$({ xdotool search --name '^SystemTray$' 2>/dev/null || true; } | head -n1)
    if [ -n "$tray" ]; then
      found=$({ xwininfo -tree -id "$tray" 2>/dev/null || true; } |
        awk '/\("brivana" / { split($NF, a, "+"); split($(NF-1), s, "[x+]"); print a[2], a[3], s[1], s[2]; exit }')
      if [ -n "$found" ]; then echo "$found"; return 0; fi
    fi
    sleep 0.1
  done
}
icon_present() { [ -n "$(tray_icon)" ]; }
icon_absent() { [ -z "$(tray_icon)" ]; }
icon_centre() { tray_icon | awk '{ printf "%d %d", $1 + $3 / 2, $2 + $4 / 2 }'; }
# How many of the program's windows are on screen (a tip or a menu adds one).
popup_count() {
  { xdotool search --onlyvisible --classname '^brivana$' 2>/dev/null || true; } | wc -l
}
more_windows_than() { [ "$(popup_count)" -gt "$1" ]; }
# The tray menu: one of our windows whose bottom right corner stands at
# (screen width - 5, top of the taskbar).
menu_in_place() {
  local width taskbar_top w
  width=$(xwininfo -root | awk '/^  Width:/{print $2}')
  taskbar_top=$(xwininfo -id "$(xdotool search --name '^TaskBar$' | head -n1)" |
    awk '/Absolute upper-left Y:/{print $4}')
  for w in $(xdotool search --onlyvisible --classname '^brivana$' 2>/dev/null); do
    xwininfo -id "$w" | awk -v r=$((width - 5)) -v b="$taskbar_top" '
      /Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
      /^  Width:/{w=$2} /^  Height:/{h=$2}
      END { exit (x + w == r && y + h == b) ? 0 : 1 }' && return 0
  done
  return 1
}

# The application directory: the program, its database, its configuration
# pointing at the portal, its skin.
"$demo_portal" --port 0 >"$work/portal.out" 2>"$work/portal.err" &
pids+=($!)
until_true 10 grep -q '^listening on ' "$work/portal.out" || fail "demo portal did not start"
port=$(awk '/^listening on /{print $3}' "$work/portal.out")
app="$work/app"
mkdir -p "$app/Data" "$app/Skins"
cp "$brivana" "$app/brivana"
"$make_db" "$app/Data/Brivana.mdb" "$src/data/schema.sql" "$src/data/seed.sql"
sed "s/127\.0\.0\.1:8765/127.0.0.1:$port/g" "$src/data/KeyData.xml" >"$app/Data/KeyData.xml"
cp "$src/data/Skins/V-Avaded.skn" "$app/Skins/"

export XDG_RUNTIME_DIR="$work/run" DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
"$app/brivana" >"$work/app.out" 2>&1 &
app_pid=$!
pids+=($app_pid)

until_true 20 has_window '^Sign-in Brivana $' || fail "no sign-in window"
signin=$(window_id '^Sign-in Brivana $')
xdotool windowactivate --sync "$signin"

if [ "$mode" = cancel ] || [ "$mode" = closebox ]; then
  if [ "$mode" = cancel ]; then
    # Name, password, New User?, remember box, Connect, Cancel.
    xdotool key --delay 30 Tab Tab Tab Tab Tab space
  else
    wmctrl -i -c "$signin"
  fi
  until_true 20 gone "$app_pid" || fail "the process still runs after $mode"
  ended_well "$app_pid" "the program" "$work/app.out"
  icon_absent || fail "a tray icon is there"
  grep -q ' -> ' "$work/portal.err" && fail "Cancel sent a request: $(cat "$work/portal.err")"
  echo "PASS: $mode ended the process with no tray icon"
  exit 0
fi

# Sign in with the demo account, not remembered (there is no keyring here),
# by keyboard only: the remember box cleared, back to the password, Enter.
icon_absent || fail "a tray icon before sign-in"
xdotool type --delay 20 'demo@brivana.test'
xdotool key Tab
xdotool type --delay 20 'demo123'
xdotool key --delay 30 Tab Tab space shift+Tab shift+Tab Return
until_true 30 has_window '^frmBanner$' || fail "no banner after sign-in"
until_true 10 no_window '^Sign-in Brivana $' || fail "the sign-in window stayed"
until_true 20 icon_present || fail "no tray icon after sign-in"
echo "tray icon at: $(tray_icon)"

# The tip shows when the pointer rests on the icon.
read -r x y <<<"$(icon_centre)" || fail "the icon went before the pointer reached it"
before=$(popup_count)
xdotool mousemove 10 10 sleep 0.2 mousemove "$x" "$y"
until_true 10 more_windows_than "$before" || fail "no tip over the icon"
xdotool mousemove 10 10

# Closing the banner leaves the program in the tray; a double click brings
# the banner back.
banner=$(window_id '^frmBanner$')
wmctrl -i -c "$banner"
until_true 10 no_window '^frmBanner$' || fail "the banner did not close"
alive "$app_pid" || fail "closing the banner ended the process"
icon_present || fail "the icon went with the banner"
# A second start of the program brings the running copy's banner back and ends.
"$app/brivana" >"$work/second.out" 2>&1 &
second_pid=$!
pids+=($second_pid)
until_true 20 gone "$second_pid" || fail "the second start did not end"
ended_well "$second_pid" "the second start" "$work/second.out"
until_true 20 has_window '^frmBanner$' || fail "a second start did not bring the banner back"
banner=$(window_id '^frmBanner$')
wmctrl -i -c "$banner"
until_true 10 no_window '^frmBanner$' || fail "the banner did not close again"
# A single click does nothing (once the double-click interval has passed).
xdotool mousemove "$x" "$y" click 1 sleep 0.6
no_window '^frmBanner$' || fail "a single click brought the banner back"
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
until_true 20 has_window '^frmBanner$' || fail "a double click did not bring the banner back"

# The menu's "Control Panel", chosen with the keyboard, opens the control
# panel; Escape closes it. A later start with --control-panel opens it too.
panel_title='^Brivana Control Panel   $'
xdotool mousemove "$x" "$y" mousedown 3
until_true 10 menu_in_place || fail "no menu above the taskbar on the right button"
xdotool mouseup 3
# Brivana Online, Visible Banner, Control Panel.
xdotool key --delay 50 Down Down Down Return
until_true 20 has_window "$panel_title" || fail "the menu's Control Panel did not open the control panel"
xdotool windowactivate --sync "$(window_id "$panel_title")" key Escape
until_true 10 no_window "$panel_title" || fail "Escape did not close the control panel"
"$app/brivana" --control-panel >"$work/third.out" 2>&1 &
third_pid=$!
pids+=($third_pid)
until_true 20 gone "$third_pid" || fail "the start with --control-panel did not end"
ended_well "$third_pid" "the start with --control-panel" "$work/third.out"
until_true 20 has_window "$panel_title" || fail "--control-panel did not open the running copy's control panel"
xdotool windowactivate --sync "$(window_id "$panel_title")" key Escape
until_true 10 no_window "$panel_title" || fail "Escape did not close the control panel"

# The menu opens as soon as the right button goes down, above the taskbar at
# the bottom right corner; its last entry ends the program.
xdotool mousemove "$x" "$y" mousedown 3
until_true 10 menu_in_place || fail "no menu above the taskbar on the right button"
xdotool mouseup 3
xdotool key --delay 50 Up Return
until_true 20 gone "$app_pid" || fail "Exit Applications did not end the process"
ended_well "$app_pid" "the program" "$work/app.out"
until_true 10 icon_absent || fail "the icon stayed after exit"
echo "PASS: sign-in, tray icon, tip, banner back on a second start and a double click, control panel from the menu and from --control-panel, exit from the menu"
