#!/usr/bin/env bash
# The library under many hands at full size, on a file and on a private PostgreSQL server:
# two --library-add of the same 300 files, one of 300 others, 100 --report of one file and
# --library-list in a loop, all at once in one program folder; then every report and every
# row checked. Usage: stress-library.sh [ROUNDS] (default 1). Builds into build/ first.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(bash scripts/build.sh | tail -n 1)
export QT_QPA_PLATFORM=offscreen
QUIRA_STRESS_DATEIEN=${QUIRA_STRESS_DATEIEN:-300} QUIRA_STRESS_BERICHTE=${QUIRA_STRESS_BERICHTE:-100} \
QUIRA_STRESS_RUNDEN=${1:-1} "$dir/tests/library/tst_Bibliotheksstress"
