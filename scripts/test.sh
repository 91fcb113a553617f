#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless. Usage: test.sh [--sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(bash scripts/build.sh "$@" | tail -n 1)
export QT_QPA_PLATFORM=offscreen
# Qt keeps some allocations until exit; leaks are not what the sanitizer run is for.
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$dir" --output-on-failure -j2
