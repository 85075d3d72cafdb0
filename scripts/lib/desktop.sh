# Sourced by the project's shell scripts and tests that look at the desktop:
# waiting for something to hold, and finding windows and where they stand.

# poll <seconds> <command...>: true as soon as the command succeeds, false
# when the deadline passes first. Asks every 0.1 s.
poll() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# window <regex>: the first visible window whose title matches. A search
# that meets a window being destroyed fails with an X error: it asks again.
window() {
  local out try
  for try in 1 2 3; do
    out=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) && break
    grep -q . <<<"$out" && break
    sleep 0.05
  done
  head -n1 <<<"$out"
}
has_window() { [ -n "$(window "$1")" ]; }
no_window() { [ -z "$(window "$1")" ]; }

# client <id>: "x y w h" of a window's client area in root coordinates.
client() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF}
    END {if (w != "") print x, y, w, h}'
}

# frame <id>: "x y w h" of the window with the window manager's frame.
frame() {
  local ext l r t b
  ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | awk -F' = ' '/=/{print $2}' | tr -d ,)
  [ -n "$ext" ] || ext="0 0 0 0"
  read -r l r t b <<<"$ext"
  client "$1" | awk -v l="$l" -v r="$r" -v t="$t" -v b="$b" '{print $1 - l, $2 - t, $3 + l + r, $4 + t + b}'
}
