# Sourced by the project's shell scripts and tests.

# stop_pid <pid> [seconds]: ends one process the caller started (TERM, then
# KILL after about `seconds`, 1 unless given) and reaps it.
stop_pid() {
  local pid=$1 grace=${2:-1} i
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for i in $(seq 1 $((grace * 50))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
