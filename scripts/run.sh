#!/usr/bin/env bash
# Installs what is missing, builds the program and the simulator (not the tests) and starts
# QUIRA-8. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh quira8 quira8-sim >/dev/null
exec ./build/app/quira8 "$@"
