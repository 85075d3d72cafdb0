#!/usr/bin/env bash
# Start-up time and idle cost of the real program on the current X desktop
# (run it through scripts/with-desktop). Prints one line per figure.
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

# Sign in with the demo account and leave the banner running.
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

hz=$(getconf CLK_TCK)
measure() { # measure <pid> <name>: CPU share and resident memory over $idle s
  local p=$1 name=$2 c0 c1 peak=0 r
  c0=$(cpu_ticks "$p")
  for _ in $(seq "$idle"); do
    sleep 1
    r=$(rss_mb "$p")
    peak=$(awk -v a="$peak" -v b="$r" 'BEGIN{print (b > a) ? b : a}')
  done
  c1=$(cpu_ticks "$p")
  awk -v n="$name" -v d=$((c1 - c0)) -v hz="$hz" -v s="$idle" -v r="$(rss_mb "$p")" -v pk="$peak" \
    'BEGIN{printf "%s over %d s: CPU %.2f %% of a core, resident %s MB (peak %s MB)\n", n, s, 100*d/hz/s, r, pk}'
}
measure "$pid" "idle banner (refreshing against the demo portal)"
kill "$pid"; wait "$pid" 2>/dev/null || true

# A bottom bar of the same desktop for comparison.
if command -v tint2 >/dev/null; then
  tint2 >/dev/null 2>&1 &
  tpid=$!
  pids+=($tpid)
  sleep 3
  measure "$tpid" "tint2 (reference bar)"
fi
