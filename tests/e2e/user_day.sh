#!/usr/bin/env bash
# One user's day with the banner, end to end: the real program in its own
# application directory, signing in against the demo portal on a free
# loopback port, on a desktop session of scripts/with-session (Xvfb + icewm,
# PulseAudio null sink, session bus with an unlocked keyring).
#
#   scripts/with-session --new-desktop \
#     tests/e2e/user_day.sh <app dir> <demo_portal> <make_db> <artifacts dir>
#
# <app dir> is the built application directory (program, skin, alert sounds);
# it is copied, never changed. The suite drives the program with the mouse
# and keyboard, as a user would, and checks what a user sees and hears:
# window geometry (xwininfo), colours in screenshots (import), requests that
# reach the portal (its log), rows of the database file (sqlite3) and the
# sound on the null sink (parecord, sox). It waits on conditions, polling
# every tick (0.1 s) up to a deadline. On failure it names the step, keeps
# screenshots, logs and the database in <artifacts dir>/run-<time> and prints
# that path; a green run leaves nothing behind.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 <app dir> <demo_portal> <make_db> <artifacts dir>" >&2
  exit 2
fi
src_app=$1 demo_portal=$2 make_db=$3 artifacts_root=$4
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
convert=/usr/bin/convert

a11y_launcher=/usr/libexec/at-spi-bus-launcher
for tool in xdotool xwininfo xprop import "$convert" sqlite3 parecord pactl sox xterm gdbus \
  "$a11y_launcher"; do
  command -v "$tool" >/dev/null || { echo "user_day: $tool is missing" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  { echo "user_day: python3-pyatspi is missing" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "user_day: no DISPLAY (run under scripts/with-session)" >&2; exit 1; }
[ -n "${PULSE_SERVER:-}" ] || { echo "user_day: no sound server (run under scripts/with-session)" >&2; exit 1; }

mkdir -p "$artifacts_root"
art=$(mktemp -d "$artifacts_root/run-$(date +%Y%m%d-%H%M%S)-XXXX")
work=$(mktemp -d "${TMPDIR:-/tmp}/brivana-e2e.XXXXXX")
started=$SECONDS
step_no=0 step_name="setup" shot_no=0
portal_pid="" app_pid="" rec_pid="" a11y_pid=""
xterm_pids=()

# --- bookkeeping -------------------------------------------------------------

# shellcheck source=scripts/lib/processes.sh
source "$source_dir/scripts/lib/processes.sh"
# shellcheck source=scripts/lib/desktop.sh
source "$source_dir/scripts/lib/desktop.sh"
cleanup() {
  local p
  stop_pid "$rec_pid"
  stop_pid "$app_pid"
  for p in "${xterm_pids[@]}"; do stop_pid "$p"; done
  stop_pid "$portal_pid"
  stop_pid "$a11y_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

elapsed() { printf '%3ds' $((SECONDS - started)); }
step() {
  step_no=$((step_no + 1))
  step_name=$1
  echo "[$(elapsed)] step $step_no: $step_name"
}
note() { echo "[$(elapsed)]    $*"; }
shot() { # shot <label>: a screenshot of the whole desktop, kept with the run
  shot_no=$((shot_no + 1))
  import -window root "$art/$(printf '%02d' "$shot_no")-$1.png" 2>/dev/null || true
}
problems=()
keep_evidence() {
  xwininfo -root -tree >"$art/windows.txt" 2>&1 || true
  cp "$work/portal.log" "$art/" 2>/dev/null || true
  cp "$work"/app-*.log "$art/" 2>/dev/null || true
  cp "$app/Data/Brivana.mdb" "$art/" 2>/dev/null || true
  printf '%s\n' "${problems[@]}" >"$art/FAILED.txt"
  for f in "$work"/app-*.log; do
    [ -s "$f" ] && { echo "--- $(basename "$f") (last lines)" >&2; tail -n 15 "$f" >&2; }
  done
  echo "e2e: screenshots and logs of this run: $art" >&2
}
# flaw <message>: a check failed, but the day can go on; the suite fails at
# the end.
flaw() {
  echo "[$(elapsed)] FAILED check in step $step_no ($step_name): $*" >&2
  shot "failed-step-$step_no"
  problems+=("step $step_no ($step_name): $*")
}
# fail <message>: a check failed and the rest of the day depends on it.
fail() {
  echo "[$(elapsed)] FAILED at step $step_no ($step_name): $*" >&2
  shot "failed-step-$step_no"
  problems+=("step $step_no ($step_name): $*")
  echo "e2e: the day ended at step $step_no; ${#problems[@]} failed check(s):" >&2
  printf '  %s\n' "${problems[@]}" >&2
  keep_evidence
  exit 1
}
alive() { [ -e "/proc/$1" ] && ! awk '{exit ($3 == "Z") ? 0 : 1}' "/proc/$1/stat" 2>/dev/null; }
gone() { ! alive "$1"; }

# --- the desktop ---------------------------------------------------------------
# poll, window, has_window, no_window, client and frame: scripts/lib/desktop.sh

frame_bottom() { frame "$1" | awk '{print $2 + $4}'; }
frame_top() { frame "$1" | awk '{print $2}'; }
clear_of_band() { local b; b=$(frame_bottom "$1"); [ -n "$b" ] && [ "$b" -le "$line" ]; }
# pointer_to <x> <y>: moves the pointer and waits until it got there
# (xdotool's --sync waits long when the pointer is already in place).
pointer_to() {
  [ "$(xdotool getmouselocation 2>/dev/null | awk -F'[: ]' '{print $2, $4}')" = "$1 $2" ] ||
    xdotool mousemove --sync "$1" "$2"
}
click_at() { pointer_to "$1" "$2" && xdotool click 1; }
# named <window title> <role> <accessible name>: "x y w h" of a control in
# root coordinates, found as a screen reader finds it (AT-SPI), placed in the
# window where the X server has it.
named() {
  local cx cy x y w h
  read -r cx cy _ _ <<<"$(client "$(window "^$1\$")")"
  read -r x y w h <<<"$(/usr/bin/python3 "$here/accessible.py" "$@")" || return 1
  [ -n "$cx" ] && [ -n "$h" ] && echo $((cx + x)) $((cy + y)) "$w" "$h"
}
# click_named <window title> <role> <accessible name>: clicks its middle.
click_named() {
  local x y w h
  read -r x y w h <<<"$(named "$@")" || true
  [ -n "$h" ] || fail "no $2 \"$3\" in the window \"$1\""
  click_at $((x + w / 2)) $((y + h / 2))
}
# colour <png> <x> <y> <w> <h>: the most frequent colour of a rectangle, RRGGBB.
colour() {
  "$convert" "$1" -crop "$4x$5+$2+$3" +repage -format %c histogram:info:- 2>/dev/null |
    sort -rn | head -n1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr a-f A-F
}
# count_colour <png> <RRGGBB>: how many pixels have exactly that colour.
count_colour() {
  "$convert" "$1" -format %c histogram:info:- 2>/dev/null |
    awk -v c="#$2" 'toupper($0) ~ toupper(c) {n += $1} END {print n + 0}'
}
# The program's icon in the desktop's system tray: "x y w h" or nothing.
tray_icon() {
  local tray
  tray=$(xdotool search --name '^SystemTray$' 2>/dev/null | head -n1)
  [ -n "$tray" ] || return 0
  xwininfo -tree -id "$tray" 2>/dev/null |
    awk '/\("brivana" / { split($NF, a, "+"); split($(NF-1), s, "[x+]"); print a[2], a[3], s[1], s[2]; exit }'
}
icon_present() { [ -n "$(tray_icon)" ]; }
icon_absent() { [ -z "$(tray_icon)" ]; }
# Visible windows of the program: a menu or a drop-down list adds one.
popup_count() { xdotool search --onlyvisible --classname '^brivana$' 2>/dev/null | wc -l; }
more_popups_than() { [ "$(popup_count)" -gt "$1" ]; }

# --- the portal, the database --------------------------------------------------

requests() { grep -c -- "$1" "$work/portal.log" 2>/dev/null || true; }
more_requests() { [ "$(requests "$1")" -gt "$2" ]; }
sql() { sqlite3 -batch -noheader "$app/Data/Brivana.mdb" "$1" 2>/dev/null; }
sql_is() { [ "$(sql "$1")" = "$2" ]; }

# --- the banner's indicators ----------------------------------------------------
# Boxes of the two threshold indicators, in pixels inside the banner, found
# as a screen reader finds them: by their names ("low alert 40", "high alert
# 45, crossed"). They are sampled for their colour; found again before each
# sampling, since the banner makes room for longer values.
locate_indicators() {
  local x y w h c name
  for c in warnBottom warnTop; do
    name='low alert *'
    [ "$c" = warnTop ] && name='high alert *'
    read -r x y w h <<<"$(named frmBanner label "$name")" || return 1
    echo "$c $((x - bx)) $((y - by)) $w $h"
  done >"$work/layout"
}
# indicator_colours <png of the banner>: "bottom top" colours of the two
# threshold indicators, each the most frequent colour inside its box (its
# caption is small and centred, the box is mostly its back colour).
indicator_colours() {
  local x y w h out=""
  for c in warnBottom warnTop; do
    read -r x y w h <<<"$(awk -v n="$c" '$1 == n {print $2, $3, $4, $5}' "$work/layout")"
    out+="$(colour "$1" $((x + 2)) $((y + 2)) $((w - 4)) $((h - 4))) "
  done
  echo "${out% }"
}
# sample_indicators <n> <label>: n screenshots of the banner about a tick
# apart; prints one "bottom top" line per screenshot.
sample_indicators() {
  local i png
  locate_indicators || fail "no threshold indicators named \"low alert\" and \"high alert\" on the banner"
  for i in $(seq 1 "$1"); do
    png="$work/$2-$i.png"
    import -window root -crop "${bw}x${bh}+${bx}+${by}" +repage "$png" 2>/dev/null
    indicator_colours "$png"
    # Uneven pauses, so that the samples cannot lock onto the blink's phase.
    sleep "0.$((1 + i % 4))"
  done
}
# keep_samples <label>: the banner strips of a sampling, for the artifacts.
keep_samples() { "$convert" "$work/$1"-*.png -append "$art/$1-strip.png" 2>/dev/null || true; }

# --- the program -------------------------------------------------------------

# The program in English, whatever the desktop's language: the day finds
# controls by their English names and types English numbers.
start_program() { # start_program <run number>
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 env -u QT_QPA_PLATFORM -u LANGUAGE LC_ALL=C.UTF-8 \
    "$app/brivana" \
    >"$work/app-$1.log" 2>&1 &
  app_pid=$!
}
signin_title='Sign-in Brivana '
panel_title='Brivana Control Panel   '
signin_window() { window '^Sign-in Brivana $'; }
banner_window() { window '^frmBanner$'; }
panel_window() { window '^Brivana Control Panel   $'; }
# open_tray_menu: the right button goes down on the icon; waits for the menu.
open_tray_menu() {
  local x y w h before
  read -r x y w h <<<"$(tray_icon)"
  before=$(popup_count)
  pointer_to $((x + w / 2)) $((y + h / 2))
  xdotool mousedown 3
  poll 10 more_popups_than "$before" || fail "no menu when the right button went down on the tray icon"
  xdotool mouseup 3
}
exit_from_tray() { # "Exit Applications" is the menu's last entry
  open_tray_menu
  shot tray-menu
  xdotool key --delay 80 Up Return
  local chosen=$SECONDS
  poll 20 gone "$app_pid" || fail "the process still runs 20 s after \"Exit Applications\""
  note "the process ended $((SECONDS - chosen)) s after \"Exit Applications\""
  local status=0
  wait "$app_pid" 2>/dev/null || status=$?
  app_pid=""
  # A sanitizer build reports leaks and memory errors at the end, with a
  # non-zero status.
  [ "$status" -eq 0 ] || flaw "the program ended with status $status"
  if grep -l 'ERROR: \(Leak\|Address\)Sanitizer' "$work"/app-*.log >/dev/null 2>&1; then
    flaw "a sanitizer report in the program's log"
  fi
}
start_xterm() { # start_xterm <title> <geometry>: its window id in $terminal
  xterm -T "$1" -geometry "$2" -e cat >/dev/null 2>&1 &
  xterm_pids+=($!)
  poll 10 has_window "^$1\$" || fail "xterm \"$1\" did not show"
  terminal=$(window "^$1\$")
}

# =============================================================================

step "prepare the portal, the application directory and the watch list"
# Its market's clock starts at 10 June 2026, 15:30 UTC, when the first symbol
# stands 1.5 % above its previous close: the arrow points the same way
# whatever the hour the test runs (just after midnight, every price is
# still at its previous close).
TZ=UTC "$demo_portal" --port 0 --time 1781105400 >"$work/portal.out" 2>"$work/portal.log" &
portal_pid=$!
poll 10 grep -q '^listening on ' "$work/portal.out" || fail "the demo portal did not start"
port=$(awk '/^listening on /{print $3}' "$work/portal.out")
note "demo portal on 127.0.0.1:$port"
app="$work/app"
cp -r "$src_app" "$app" || fail "cannot copy $src_app"
rm -f "$app/Data/Brivana.mdb" "$app/Data/Adv.swf"
"$make_db" "$app/Data/Brivana.mdb" "$source_dir/data/schema.sql" "$source_dir/data/seed.sql" \
  "$here/watch_list.sql" || fail "cannot make the database"
sed "s/127\.0\.0\.1:8765/127.0.0.1:$port/g" "$source_dir/data/KeyData.xml" >"$app/Data/KeyData.xml"
[ -x "$app/brivana" ] || fail "no program at $app/brivana"
read -r screen_w screen_h <<<"$(xwininfo -root | awk '/^ *Width:/{w=$NF} /^ *Height:/{h=$NF} END{print w, h}')"
taskbar=$(xdotool search --name '^TaskBar$' 2>/dev/null | head -n1)
[ -n "$taskbar" ] || fail "no icewm taskbar"
taskbar_h=$(client "$taskbar" | awk '{print $4}')
banner_h=$(awk -v s="$screen_h" 'BEGIN {
  d = s < 700 ? 9 : s < 800 ? 12 : s < 1000 ? 13 : s < 1100 ? 14 : s < 1200 ? 15 : s < 1300 ? 17 : 18
  printf "%.0f", s / d }')
line=$((screen_h - banner_h - taskbar_h))
note "screen ${screen_w}x${screen_h}, taskbar $taskbar_h, banner height $banner_h, banner line y=$line"

# The accessibility bus, through which the suite finds controls by name.
"$a11y_launcher" --launch-immediately >"$work/a11y.log" 2>&1 &
a11y_pid=$!
a11y_bus() {
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress
}
poll 10 a11y_bus || fail "no accessibility bus"

step "the program starts at the sign-in window"
start_program 1
poll 20 has_window '^Sign-in Brivana $' || fail "no window \"Sign-in Brivana \" within 20 s"
signin=$(signin_window)
no_window '^frmBanner$' || fail "the banner shows before anyone signed in"
icon_absent || fail "a tray icon before anyone signed in"
read -r _ _ signin_w signin_h <<<"$(client "$signin")"
note "sign-in window ${signin_w}x${signin_h} px"
# A terminal the user already has open, reaching across the future band.
start_xterm e2e-terminal-1 60x12+150+$((line - 120))
term1=$terminal
term1_start=$(frame_top "$term1")
note "terminal 1 frame at $(frame "$term1") (bottom $(frame_bottom "$term1"), line $line)"
[ "$(frame_bottom "$term1")" -gt "$line" ] || fail "terminal 1 does not reach into the band: $(frame "$term1")"
shot signin

step "the demo account signs in with \"remember\" checked"
xdotool windowactivate --sync "$signin" >/dev/null 2>&1 || true
click_named "$signin_title" text Account
xdotool key ctrl+a BackSpace
xdotool type --delay 15 'demo@brivana.test'
click_named "$signin_title" 'password text' Password
xdotool key ctrl+a BackSpace
xdotool type --delay 15 'demo123'
shot signin-filled
quotes_before=$(requests 'GET /q s=GLOBX')
click_named "$signin_title" 'push button' Connect # "remember" is checked when the window opens
poll 10 more_requests '\(GET\|POST\) /registration/signin.php' 0 || fail "no sign-in request reached the portal"
poll 30 has_window '^frmBanner$' || fail "no banner within 30 s of Connect"
poll 10 no_window '^Sign-in Brivana $' || fail "the sign-in window stayed open after a successful sign-in"
banner=$(banner_window)
[ "$(sql "SELECT Data1 FROM tblSystemInfo WHERE RecFunction='login'")" = "demo@brivana.test" ] ||
  fail "the login row does not hold the remembered name: $(sql "SELECT * FROM tblSystemInfo")"
[ "$(sql "SELECT Data2 FROM tblSystemInfo WHERE RecFunction='login'")" != "demo123" ] ||
  fail "the password is stored in the clear in the database"

step "the banner docks above the taskbar"
want_h=$banner_h # the band it reserves above the taskbar, no taller
docked() { [ "$(client "$(banner_window)")" = "0 $line $screen_w $want_h" ]; }
poll 5 docked || flaw "banner at $(client "$banner") (x y w h), expected 0 $line $screen_w $want_h"
read -r bx by bw bh <<<"$(client "$banner")"
note "banner at $bx,$by size ${bw}x${bh}"

step "the first symbol's quote is shown"
more_requests 'GET /q s=GLOBX' "$quotes_before" ||
  fail "no quote page of GLOBX (the first symbol) was fetched: $(grep ' /q' "$work/portal.log" | tail -n 3)"
quote_shown() {
  import -window root -crop "${bw}x${bh}+${bx}+${by}" +repage "$work/banner.png" 2>/dev/null &&
    [ "$(count_colour "$work/banner.png" 80FF80)" -ge 20 ]
}
poll 5 quote_shown || flaw "no quote values (text colour #80FF80) on the banner"
poll 20 icon_present || fail "no tray icon after sign-in"
shot banner-docked

step "a terminal open across the band is moved out of it"
poll 5 clear_of_band "$term1" ||
  flaw "terminal 1 still reaches into the band: frame $(frame "$term1"), banner line $line"
note "terminal 1 now at $(frame "$term1")"

step "a terminal opened or dragged into the band does not stay there"
start_xterm e2e-terminal-2 60x8+420+$((line - 60))
term2=$terminal
note "terminal 2 opened at $(frame "$term2")"
poll 5 clear_of_band "$term2" ||
  flaw "terminal 2, opened across the band, still reaches into it: frame $(frame "$term2"), line $line"
note "terminal 2 now at $(frame "$term2")"
# The user drags terminal 2 down into the band.
xdotool windowmove "$term2" 420 $((line - 40))
moved_into_band() { [ "$(frame_bottom "$term2")" -gt "$line" ]; }
if poll 2 moved_into_band; then
  note "terminal 2 moved into the band: $(frame "$term2")"
  if poll 5 clear_of_band "$term2"; then
    note "terminal 2 moved out again: $(frame "$term2")"
  else
    flaw "terminal 2, dragged into the band, stays there for 5 s: frame $(frame "$term2"), line $line"
  fi
else
  note "the window manager kept terminal 2 out of the band: $(frame "$term2")"
fi
shot terminals-clear

step "indicators stay steady while the quote lies between the thresholds"
steady=$(sample_indicators 6 steady | sort -u)
keep_samples steady
[ "$steady" = "FF0000 00C000" ] ||
  flaw "indicators not steady red and green (bottom top per screenshot): $(echo $steady)"

step "a screen reader finds the banner's values by their captions and its close image as a button"
for spoken in 'label|Last trade *' 'label|Volume *' 'label|Trade time *' 'label|low alert *' \
  'label|high alert *' '*|up' 'push button|Close' 'push button|Control Panel'; do
  role=${spoken%%|*} name=${spoken#*|}
  if [ "$name" = up ]; then # the arrow points up or down, as the quote goes
    named frmBanner '*' up >/dev/null || named frmBanner '*' down >/dev/null ||
      fail "no arrow named \"up\" or \"down\" on the banner"
    continue
  fi
  named frmBanner "$role" "$name" >/dev/null || fail "no $role named \"$name\" on the banner"
done

step "the control panel opens from the banner's \"Control Panel\" button"
click_named frmBanner 'push button' 'Control Panel'
poll 10 has_window '^Brivana Control Panel   $' || fail "no control panel after a click on \"Control Panel\""
panel=$(panel_window)
xdotool windowactivate --sync "$panel" >/dev/null 2>&1 || true
shot control-panel

step "a symbol is looked up"
lookups_before=$(requests 'GET /lookup s=ACW')
click_named "$panel_title" text Symbol
xdotool key ctrl+a BackSpace
xdotool type --delay 15 'ACW'
click_named "$panel_title" 'push button' 'Look up Symbol'
poll 10 more_requests 'GET /lookup s=ACW' "$lookups_before" || fail "\"Look up Symbol\" fetched no look-up page"
shot looked-up

step "the symbol is added to the watch list"
click_named "$panel_title" 'push button' 'Add Stock'
poll 10 sql_is "SELECT StockName||'|'||StockMarket FROM tblStockData WHERE StockID='ACW'" \
  'Acme Widgets Inc|NYSE' ||
  fail "no row for ACW with its name and market: $(sql "SELECT * FROM tblStockData")"
shot added

step "its thresholds and the alert sound are set and saved"
# The list shows ACW, GLOBX, INITECH; a click on the first entry shows ACW.
# The list selects its first entry after every filling: the first entry is
# the first band of the selection colour (a saturated colour, unlike the
# greys of the header and the white of the list) below the list's top.
read -r lv_x lv_y _ lv_h <<<"$(named "$panel_title" '*' 'Watch List')" || fail "no watch list"
lv_x=$((lv_x + 4))
import -window root -crop "1x${lv_h}+${lv_x}+${lv_y}" +repage "$work/list-column.png" 2>/dev/null
first_row=$("$convert" "$work/list-column.png" -depth 8 txt:- 2>/dev/null | awk '
  /^0,/ { line = $0; gsub(/[^0-9]+/, " ", line); split(line, v, " ")
          y = v[2]; r = v[3]; g = v[4]; b = v[5]
          hi = r > g ? (r > b ? r : b) : (g > b ? g : b); lo = r < g ? (r < b ? r : b) : (g < b ? g : b)
          if (hi > 0 && (hi - lo) / hi > 0.5) { if (start == "") start = y; end = y }
          else if (start != "") { if (end - start >= 5) { print int((start + end) / 2); exit } start = "" } }')
[ -n "$first_row" ] || fail "no selected first entry in the watch list (no band of a selection colour)"
click_at "$lv_x" $((lv_y + first_row))
click_named "$panel_title" text Bottom
xdotool key ctrl+a BackSpace
xdotool type --delay 15 '0'
click_named "$panel_title" text Top
xdotool key ctrl+a BackSpace
xdotool type --delay 15 '0.01'
# The sound list: open it and pick "female.WAV" by its first letter.
before=$(popup_count)
click_named "$panel_title" 'combo box offering' female.WAV
poll 5 more_popups_than "$before" || fail "the alert-sound list did not open"
xdotool key --delay 80 f Return
shot thresholds-typed
click_named "$panel_title" 'push button' Save
poll 10 sql_is "SELECT LQAlrtBottom||'|'||LQAlrtTop FROM tblStockData WHERE StockID='ACW'" '0.0|0.01' ||
  fail "thresholds of ACW not saved as 0 and 0.01: $(sql "SELECT * FROM tblStockData")"
poll 5 sql_is "SELECT Data1||'|'||Data2 FROM tblSystemInfo WHERE RecFunction='sound'" 'true|female.WAV' ||
  fail "sound setting not saved as on with female.WAV: $(sql "SELECT * FROM tblSystemInfo WHERE RecFunction='sound'")"
shot saved

step "the control panel closes"
wmctrl -i -c "$panel" # the close box of its frame
poll 10 no_window '^Brivana Control Panel   $' || fail "the control panel did not close"
poll 2 has_window '^frmBanner$' || fail "the banner went away with the control panel"

step "the new symbol is chosen in the banner's list"
acw_before=$(requests 'GET /q s=ACW')
before=$(popup_count)
click_named frmBanner 'combo box' '*'
poll 5 more_popups_than "$before" || fail "the banner's symbol list did not open"
shot symbol-list
xdotool key --delay 80 a Return
poll 10 more_requests 'GET /q s=ACW' "$acw_before" || fail "choosing ACW fetched no quote page for it"
acw_chosen=$(requests 'GET /q s=ACW')
# The alert sound plays right after the next periodic refresh: record the
# null sink from now on.
parecord --device=t.monitor --file-format=wav --latency-msec=20 "$work/capture.wav" \
  >"$work/parecord.log" 2>&1 &
rec_pid=$!
recording() { pactl list short source-outputs | grep -q .; }
poll 5 recording || fail "the recorder did not start on the null sink's monitor"

step "the crossed indicator blinks"
blink=$(sample_indicators 14 blink)
keep_samples blink
tops=$(awk '{print $2}' <<<"$blink")
bottoms=$(awk '{print $1}' <<<"$blink" | sort -u)
green=$(grep -c '^00C000$' <<<"$tops")
other=$(grep -v '^00C000$' <<<"$tops" | sort -u)
changes=$(awk 'NR > 1 && $2 != p {n++} {p = $2} END {print n + 0}' <<<"$blink")
note "top indicator per screenshot: $(echo $tops); background colour: ${other:-none}"
[ "$green" -ge 2 ] && [ "$(wc -l <<<"$other")" -eq 1 ] && [ -n "$other" ] &&
  [ "$(grep -c "^$other\$" <<<"$tops")" -ge 2 ] && [ "$changes" -ge 3 ] ||
  flaw "the top indicator does not alternate between #00C000 and one background colour: $(echo $tops)"
[ "$bottoms" = "FF0000" ] || flaw "the bottom indicator is not steady red: $(echo $bottoms)"

step "the chosen alert sound is heard after the next refresh"
poll 25 more_requests 'GET /q s=ACW' "$acw_chosen" || fail "no periodic refresh of ACW within 25 s"
note "refresh tick seen"
playing() { pactl list short sink-inputs | grep -q .; }
if poll 5 playing; then
  poll 5 eval '! playing' || true
else
  note "no playback stream seen on the sound server"
fi
sleep 0.1
kill -INT "$rec_pid" 2>/dev/null
poll 5 gone "$rec_pid" || true
stop_pid "$rec_pid"
rec_pid=""
cp "$work/capture.wav" "$art/" 2>/dev/null || true
amplitude=$(sox "$work/capture.wav" -n stat 2>&1 | awk -F: '/Maximum amplitude/ {gsub(/ /, "", $2); print $2}')
note "recorded $(soxi -D "$work/capture.wav" 2>/dev/null)s, maximum amplitude ${amplitude:-?}"
awk -v a="${amplitude:-0}" 'BEGIN {exit !(a > 0)}' ||
  flaw "silence on the null sink after the refresh (maximum amplitude ${amplitude:-unknown})"
# The sound heard is the chosen one: its audible part lasts as long as that
# of female.WAV (0.75 s), not that of the default 1.WAV (0.3 s).
audible() { # audible <wav>: seconds from the first to the last audible sample
  sox "$1" "$work/audible.wav" silence 1 0.005 1% reverse silence 1 0.005 1% reverse 2>/dev/null &&
    soxi -D "$work/audible.wav"
}
# The recording may hold the sound of an earlier refresh as well (a refresh
# about every 10 s while the blinking was sampled): measure the last sound,
# the audio after the last silence of half a second.
# The cut keeps up to half a second of the silence before it, so the last
# sound is measured from its first to its last audible sample.
last_sound() { # last_sound <wav>: seconds from the first to the last audible sample of the last sound
  sox "$1" "$work/last.wav" reverse silence 1 0.005 1% 1 0.5 1% reverse 2>/dev/null &&
    audible "$work/last.wav"
}
heard=$(last_sound "$work/capture.wav")
chosen=$(audible "$app/Alert/female.WAV")
note "audible for ${heard:-?}s; female.WAV is audible for ${chosen}s"
awk -v h="${heard:-0}" -v c="$chosen" 'BEGIN {d = h - c; exit !(d < 0.1 && d > -0.1)}' ||
  flaw "the sound heard (${heard:-?}s audible) is not female.WAV (${chosen}s audible)"

step "the banner's close picture closes it; the program stays in the tray"
click_named frmBanner 'push button' Close
poll 10 no_window '^frmBanner$' || fail "the banner did not close on its close picture"
alive "$app_pid" || fail "closing the banner ended the process"
icon_present || fail "the tray icon went away with the banner"
# The window the banner moved goes back where it stood before.
put_back() { [ "$(frame_top "$term1")" -eq "$term1_start" ]; }
poll 5 put_back ||
  flaw "terminal 1 not put back where it stood ($term1_start) on close: top $(frame_top "$term1")"
shot banner-closed

step "a double click on the tray icon brings the banner back"
read -r ix iy iw ih <<<"$(tray_icon)"
pointer_to $((ix + iw / 2)) $((iy + ih / 2))
xdotool click --repeat 2 --delay 80 1
poll 20 has_window '^frmBanner$' || fail "no banner after a double click on the tray icon"
poll 5 docked || flaw "banner back at $(client "$(banner_window)"), expected 0 $line $screen_w $want_h"
poll 5 clear_of_band "$term1" || flaw "terminal 1 reaches into the band again: $(frame "$term1")"
shot banner-back

step "\"Exit Applications\" in the tray menu ends the program and puts the windows back"
exit_from_tray
poll 5 icon_absent || flaw "the tray icon stayed after the program ended"
no_window '^frmBanner$' || flaw "a banner is still on screen"
poll 5 put_back ||
  flaw "terminal 1 not put back where it stood ($term1_start) at exit: top $(frame_top "$term1")"
shot exited

step "a second start offers the remembered name and password"
signins_before=$(requests '\(GET\|POST\) /registration/signin.php')
start_program 2
poll 20 has_window '^Sign-in Brivana $' || fail "no sign-in window at the second start"
signin=$(signin_window)
shot second-signin
xdotool windowactivate --sync "$signin" >/dev/null 2>&1 || true
click_named "$signin_title" 'push button' Connect # nothing typed
poll 10 more_requests '\(GET\|POST\) /registration/signin.php' "$signins_before" || fail "no sign-in request at the second start"
poll 30 has_window '^frmBanner$' ||
  fail "no banner after Connect with the remembered name and password (refused or not remembered?)"
poll 20 icon_present || fail "no tray icon at the second start"

step "while every quote page hangs, windows still leave the band and the banner answers"
set_fault() { # set_fault <mode>: switches the demo portal's fault
  exec 3<>"/dev/tcp/127.0.0.1/$port" &&
    printf 'GET /control/fault?mode=%s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&3 &&
    cat <&3 >/dev/null
  exec 3<&-
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
set_fault hang || fail "cannot switch the portal to hanging pages"
# Choosing a symbol refreshes at once: its quote page now hangs for the
# refresh's whole time-out (8 s), and the next periodic refresh likewise.
before=$(popup_count)
click_named frmBanner 'combo box' '*'
poll 5 more_popups_than "$before" || fail "the banner's symbol list did not open"
xdotool key --delay 80 Return
t0=$(now_ms)
start_xterm e2e-terminal-3 60x8+600+$((line - 40))
term3=$terminal
poll 5 clear_of_band "$term3" ||
  flaw "a terminal opened across the band during a hanging fetch stays there: $(frame "$term3")"
note "terminal 3 out of the band $(($(now_ms) - t0)) ms after the hanging refresh began"
t1=$(now_ms)
click_named frmBanner 'push button' 'Control Panel'
poll 5 has_window '^Brivana Control Panel   $' ||
  flaw "no control panel within 5 s of a click on \"Control Panel\" during a hanging fetch"
note "the control panel opened $(($(now_ms) - t1)) ms after the click, during a hanging fetch"
shot hanging-fetch-panel
wmctrl -i -c "$(panel_window)"
poll 5 no_window '^Brivana Control Panel   $' || flaw "the control panel did not close during a hanging fetch"

step "\"Exit Applications\" during a hanging fetch ends the program at once"
open_tray_menu
xdotool key --delay 80 Up Return
t2=$(now_ms)
poll 20 gone "$app_pid" || fail "the process still runs 20 s after \"Exit Applications\""
exit_ms=$(($(now_ms) - t2))
note "the process ended $exit_ms ms after \"Exit Applications\", a quote page hanging"
[ "$exit_ms" -le 3000 ] || flaw "the process took $exit_ms ms to end during a hanging fetch"
wait "$app_pid" 2>/dev/null || true
app_pid=""
set_fault none

if [ ${#problems[@]} -gt 0 ]; then
  echo "[$(elapsed)] e2e: the day went through all $step_no steps; ${#problems[@]} check(s) failed:" >&2
  printf '  %s\n' "${problems[@]}" >&2
  keep_evidence
  exit 1
fi
echo "[$(elapsed)] e2e: all $step_no steps passed"
rm -rf "$art"
