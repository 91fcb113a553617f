#!/usr/bin/env bash
# Runs bench_memory as a user sees the program: Qt's X platform on a private Xvfb of
# 1920 x 1080 (a free display of its own, ended afterwards). One process per run, since the
# peak is the process's. Usage: bench_memory.sh [runs] [benchmark options...] (default 3 runs).
set -euo pipefail
cd "$(dirname "$0")/.."
laeufe=${1:-3}
shift || true
bash scripts/deps.sh --bench >&2
[ -f build/build.ninja ] ||
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build build --target bench_memory >&2

tmp=$(mktemp -d)
xvfb=""
ende() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap ende EXIT
# -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
# As in a desktop session: a runtime folder of its own.
mkdir -m 700 "$tmp/laufzeit"
export DISPLAY=":$(head -n 1 "$tmp/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$tmp/laufzeit"
echo "load average: $(cut -d ' ' -f 1-3 /proc/loadavg)" >&2
for _ in $(seq "$laeufe"); do
  build/bench/bench_memory "$@"
done
