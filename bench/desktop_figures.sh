#!/usr/bin/env bash
# Start-up time and running cost of the real program on the current desktop
# session (run it through scripts/with-session, which gives it a sound
# server): the banner against the demo portal, idle and with an alert
# blinking and sounding, beside a bare Qt program with the same 100 ms tick
# (the floor), the same program showing the banner's advert, and a reference
# bar. Prints one line or table row per figure.
#   desktop_figures.sh <build-dir> [idle seconds, default 60]
set -euo pipefail
build=$(cd "$1" && pwd)
idle=${2:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/brivana-bench.XXXXXX")
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

until_true() { # until_true <seconds> command...: polls every 10 ms
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.01
  done
}
has_window() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mb() { awk '/^VmRSS:/{printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

"$build/tools/demo_portal/demo_portal" --port 0 >"$work/portal.out" 2>/dev/null &
pids+=($!)
until_true 10 grep -q '^listening on ' "$work/portal.out"
port=$(awk '/^listening on /{print $3}' "$work/portal.out")

app="$work/app"
mkdir -p "$app/Data" "$app/Skins" "$app/Alert"
cp "$build/app/brivana" "$app/"
# Written to disk now: until then the copy's pages in memory are dirty, and
# would count among what the program itself wrote.
sync "$app/brivana"
cp "$src"/data/Alert/*.WAV "$app/Alert/"
cp "$src/data/Skins/V-Avaded.skn" "$app/Skins/"
"$build/tools/make_db/make_db" "$app/Data/Brivana.mdb" "$src/data/schema.sql" "$src/data/seed.sql" \
  "$src/tests/e2e/watch_list.sql"
sed "s/127\.0\.0\.1:8765/127.0.0.1:$port/g" "$src/data/KeyData.xml" >"$app/Data/KeyData.xml"
export XDG_RUNTIME_DIR="$work/run" DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# Start-up: from the process start to the sign-in window on screen.
times=()
for _ in 1 2 3 4 5; do
  t0=$(now_ms)
  "$app/brivana" >/dev/null 2>&1 &
  pid=$!
  until_true 20 has_window '^Sign-in Brivana $'
  times+=($(($(now_ms) - t0)))
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
echo "start-up to the sign-in window: median $(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p) ms (runs: $sorted)"

# sign_in: starts the program, signs in with the demo account and leaves the
# banner running as $pid.
sign_in() {
  "$app/brivana" >"$work/app.out" 2>&1 &
  pid=$!
  pids+=($pid)
  until_true 20 has_window '^Sign-in Brivana $'
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Sign-in Brivana $' | head -n1)"
  xdotool type --delay 20 'demo@brivana.test'
  xdotool key Tab
  xdotool type --delay 20 'demo123'
  xdotool key --delay 30 Tab Tab space Tab space
  until_true 30 has_window '^frmBanner$' || { echo "bench: no banner after sign-in" >&2; exit 1; }
  sleep 5 # let the first refresh and the advert settle
}
sign_in

# Per-process figures from the kernel's per-thread accounting: CPU time and
# the number of times a thread was put on a processor (wake-ups), summed over
# every thread; private memory from smaps_rollup (resident pages that no other
# process maps; VmRSS is mostly shared-library pages), in two parts: what the
# program wrote (Private_Dirty: heap, stacks, relocated data) and library and
# font pages it alone maps at the moment (Private_Clean: read from disk, shared
# as soon as another program maps the same library, so it varies with what
# else runs).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {print n + 0}'; }
runs() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $3} END {print n + 0}'; }
private_mb() { awk '/^Private_Dirty:/{d = $2} /^Private_Clean:/{c = $2} END {printf "%.1f MB (%.1f written + %.1f unshared library pages)", (d + c) / 1024, d / 1024, c / 1024}' "/proc/$1/smaps_rollup"; }

# measure_side_by_side <state> name=pid...: the same $idle seconds for every
# process; one row each, with the ratio to the first (the floor).
measure_side_by_side() {
  local state=$1; shift
  local names=() ps=() c0=() r0=() i
  for arg in "$@"; do names+=("${arg%%=*}"); ps+=("${arg#*=}"); done
  for i in "${!ps[@]}"; do c0+=("$(cpu_ns "${ps[$i]}")"); r0+=("$(runs "${ps[$i]}")"); done
  sleep "$idle"
  local floor=""
  for i in "${!ps[@]}"; do
    local c1 r1
    c1=$(cpu_ns "${ps[$i]}"); r1=$(runs "${ps[$i]}")
    local share
    share=$(awk -v d=$((c1 - c0[i])) -v s="$idle" 'BEGIN{printf "%.3f", 100 * d / 1e9 / s}')
    [ -n "$floor" ] || floor=$share
    awk -v st="$state" -v n="${names[$i]}" -v sh="$share" -v f="$floor" -v w=$((r1 - r0[i])) \
      -v s="$idle" -v pm="$(private_mb "${ps[$i]}")" \
      'BEGIN{printf "| %s | %s | %s %% | %.2fx | %.1f | %s |\n", st, n, sh, (f > 0 ? sh / f : 0), w / s, pm}'
  done
}

floor_bin="$build/bench/floor/bench_floor"
"$floor_bin" >/dev/null 2>&1 &
floor_pid=$!
pids+=($floor_pid)
cp "$app/Data/Adv.swf" "$work/advert.gif" # for the last state
tint_pid=""
if command -v tint2 >/dev/null; then
  tint2 >/dev/null 2>&1 &
  tint_pid=$!
  pids+=($tint_pid)
fi
sleep 3
others=("bare Qt, 100 ms tick=$floor_pid" "banner=$pid")
[ -n "$tint_pid" ] && others+=("tint2=$tint_pid")

echo "Side by side over $idle s each (CPU from per-thread schedstat; ratio to the bare Qt floor):"
echo "| state | process | CPU (of a core) | × floor | wake-ups/s | private memory |"
echo "|---|---|---|---|---|---|"
measure_side_by_side "no alert crossed" "${others[@]}"

# Alert state: a high threshold every demo price is above, with the sound on.
# The banner reads thresholds at each refresh, so wait for the next one.
sqlite3 "$app/Data/Brivana.mdb" "UPDATE tblStockData SET LQAlrtTop = 0.01"
sleep 12
measure_side_by_side "high alert blinking, sound each refresh" "${others[@]}"
kill "$pid"; wait "$pid" 2>/dev/null || true

# The share of the advert's animation: the idle state again with no advert
# (a directory where the downloaded copy goes, so none is ever shown).
sqlite3 "$app/Data/Brivana.mdb" "UPDATE tblStockData SET LQAlrtTop = 999"
rm -f "$app/Data/Adv.swf"
mkdir "$app/Data/Adv.swf"
sign_in
others=("bare Qt, 100 ms tick=$floor_pid" "banner=$pid")
measure_side_by_side "no alert crossed, no advert" "${others[@]}"
kill "$pid"; wait "$pid" 2>/dev/null || true

# The advert's animation on its own: the floor showing the banner's advert as
# any Qt program would (QMovie), with the banner closed.
"$floor_bin" "$work/advert.gif" >/dev/null 2>&1 &
movie_pid=$!
pids+=($movie_pid)
sleep 3
measure_side_by_side "banner closed" "bare Qt, 100 ms tick=$floor_pid" \
  "bare Qt, 100 ms tick, showing the advert=$movie_pid"
