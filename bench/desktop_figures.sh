#!/usr/bin/env bash
# Start-up time and running cost of the real program on the current desktop
# session (run it through scripts/with-session, which gives it a sound
# server): the banner against the demo portal, idle with no advert, with an
# alert blinking and sounding, idle with the installed chart source, and idle
# with the demo advert animating,
# beside a bare Qt program with a 100 ms tick (the floor) and a reference
# bar; then the floor showing the banner's advert; then the CPU a refresh
# costs. Prints one line or table row per figure.
#   desktop_figures.sh <build-dir> [seconds per window, default 60] [windows per state, default 3]
set -euo pipefail
build=$(cd "$1" && pwd)
idle=${2:-60}
windows=${3:-3} # measured windows per state, their median reported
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
# shellcheck source=scripts/lib/desktop.sh
source "$src/scripts/lib/desktop.sh" # has_window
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

# Per-process figures from the kernel's per-thread accounting, summed over
# every thread: CPU time (schedstat), the wake-ups (the voluntary context
# switches: each time a thread went to sleep, to be woken again) and all
# context switches beside them (a thread that is running and is put off the
# processor for another, such as the X server it has just sent a request,
# switches without having slept: no wake-up of its own). The
# memory counted is what the program wrote: the private dirty pages of
# smaps_rollup (heap, stacks, relocated data; the anonymous pages among them
# shown apart). Pages of libraries and fonts read from disk are left out:
# they are shared with any other program that maps them.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {print n + 0}'; }
runs() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/{n += $2} END {print n + 0}'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches:/{n += $2} END {print n + 0}'; }
written_mb() { awk '/^Private_Dirty:/{d = $2} /^Anonymous:/{a = $2} END {printf "%.1f MB (%.1f anonymous)", d / 1024, a / 1024}' "/proc/$1/smaps_rollup"; }

# measure_side_by_side <state> name=pid...: $windows windows of $idle
# seconds, the same for every process; one row each with the median over the
# windows of its CPU, its ratio to the first process (the floor) in the same
# window, and its wake-ups and context switches. A virtual machine's
# neighbours move single windows by tens of percent.
declare -A cpu_of # median CPU nanoseconds of each process per window, by name
median() { tr ' ' '\n' | awk 'NF' | sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
measure_side_by_side() {
  local state=$1; shift
  local names=() ps=() i w
  for arg in "$@"; do names+=("${arg%%=*}"); ps+=("${arg#*=}"); done
  local -A cpus=() ratios=() wakes=() sws=()
  for ((w = 0; w < windows; w++)); do
    local c0=() r0=() x0=()
    for i in "${!ps[@]}"; do
      c0+=("$(cpu_ns "${ps[$i]}")"); r0+=("$(runs "${ps[$i]}")"); x0+=("$(switches "${ps[$i]}")")
    done
    sleep "$idle"
    local floor_ns=""
    for i in "${!ps[@]}"; do
      local d r x
      d=$(($(cpu_ns "${ps[$i]}") - c0[i]))
      r=$(($(runs "${ps[$i]}") - r0[i]))
      x=$(($(switches "${ps[$i]}") - x0[i]))
      [ -n "$floor_ns" ] || floor_ns=$d
      cpus[$i]+="$d "
      ratios[$i]+="$(awk -v d="$d" -v f="$floor_ns" 'BEGIN{printf "%.4f", (f > 0 ? d / f : 0)}') "
      wakes[$i]+="$r "
      sws[$i]+="$x "
    done
  done
  for i in "${!ps[@]}"; do
    local d
    d=$(echo "${cpus[$i]}" | median)
    cpu_of[${names[$i]}]=${d%.*}
    awk -v st="$state" -v n="${names[$i]}" -v d="$d" -v q="$(echo "${ratios[$i]}" | median)" \
      -v w="$(echo "${wakes[$i]}" | median)" -v x="$(echo "${sws[$i]}" | median)" -v s="$idle" \
      -v pm="$(written_mb "${ps[$i]}")" \
      'BEGIN{printf "| %s | %s | %.3f %% | %.2fx | %.1f | %.1f | %s |\n", st, n, 100 * d / 1e9 / s, q, w / s, x / s, pm}'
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
with_others() { # the floor, the banner as $pid, the reference bar
  others=("bare Qt, 100 ms tick=$floor_pid" "banner=$pid")
  [ -n "$tint_pid" ] && others+=("tint2=$tint_pid")
  return 0
}

echo "Side by side, median of $windows windows of $idle s per state (CPU from per-thread schedstat, wake-ups from the voluntary context switches; ratio to the bare Qt floor in the same window):"
echo "| state | process | CPU (of a core) | × floor | wake-ups/s | context switches/s | written memory |"
echo "|---|---|---|---|---|---|---|"

# Idle with a still advertisement panel: a directory where the downloaded
# copy goes, so no advert is ever shown. Nothing happens on the desktop but
# the refresh every ten seconds.
kill "$pid"; wait "$pid" 2>/dev/null || true
rm -f "$app/Data/Adv.swf"
mkdir "$app/Data/Adv.swf"
sign_in
with_others
measure_side_by_side "idle, no advert" "${others[@]}"
# The banner's CPU in that state is almost all refreshes: one each ten seconds.
per_refresh=$(awk -v d="${cpu_of[banner]}" -v s="$idle" 'BEGIN{printf "%.2f", d / 1e6 / (s / 10)}')

# Alert state, still no advert: a high threshold every demo price is above,
# with the sound on. The banner reads thresholds at each refresh; its first
# alert sound loads the sound server's client and driver (a thread named
# threaded-ml appears) and uploads the file once. Measured is what each
# step costs from then on: from the refresh after that first sound.
sqlite3 "$app/Data/Brivana.mdb" "UPDATE tblStockData SET LQAlrtTop = 0.01"
sound_thread() { cat /proc/"$pid"/task/*/comm | grep -qx threaded-ml; }
until_true 40 sound_thread || echo "bench: no sound thread in the alert state" >&2
sleep 11
measure_side_by_side "high alert blinking, sound each refresh, no advert" "${others[@]}"
kill "$pid"; wait "$pid" 2>/dev/null || true

# Idle with the source the package installs: the chart service (here the
# demo portal in its shape), no account, no advertisement, the day's prices
# from the same answer. One request each refresh, nothing else.
sqlite3 "$app/Data/Brivana.mdb" "UPDATE tblStockData SET LQAlrtTop = 999"
cp "$app/Data/KeyData.xml" "$work/KeyData.service.xml"
sed "s/127\.0\.0\.1:8765/127.0.0.1:$port/g" "$src/data/examples/chart-json.xml" >"$app/Data/KeyData.xml"
"$app/brivana" >"$work/app.out" 2>&1 &
pid=$!
pids+=($pid)
until_true 30 has_window '^frmBanner$' || { echo "bench: no banner with the chart source" >&2; exit 1; }
sleep 5
with_others
measure_side_by_side "idle, chart source (as installed: no account, no advert)" "${others[@]}"
kill "$pid"; wait "$pid" 2>/dev/null || true
cp "$work/KeyData.service.xml" "$app/Data/KeyData.xml"

# Idle with the demo advert animating.
rmdir "$app/Data/Adv.swf"
sign_in
with_others
measure_side_by_side "idle, demo advert animating" "${others[@]}"
kill "$pid"; wait "$pid" 2>/dev/null || true

# The advert's animation on its own: the floor showing the banner's advert as
# any Qt program would (QMovie), with the banner closed.
"$floor_bin" "$work/advert.gif" >/dev/null 2>&1 &
movie_pid=$!
pids+=($movie_pid)
sleep 3
measure_side_by_side "banner closed" "bare Qt, 100 ms tick=$floor_pid" \
  "bare Qt, 100 ms tick, showing the advert=$movie_pid"
echo
echo "CPU per refresh (the banner's CPU while idle with no advert, over its $((idle / 10)) refreshes): $per_refresh ms"
