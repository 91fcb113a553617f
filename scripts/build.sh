#!/usr/bin/env bash
# Installs what is missing, configures and builds. Usage: build.sh [--sanitize] [TARGET...]
# Without targets everything is built (program, simulator, tests, benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh >&2
dir=build; extra=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  extra=(-DQUIRA_SANITIZE=ON -DQUIRA_BENCHMARKS=OFF)
  shift
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >&2
cmake --build "$dir" -j"$(nproc)" "${targets[@]}" >&2
echo "$dir"
