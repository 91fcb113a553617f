#!/usr/bin/env bash
# Installs what is missing, builds and starts QUIRA-8. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
exec ./build/app/quira8 "$@"
