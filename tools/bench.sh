#!/usr/bin/env bash
# Builds the optimised program, starts a throwaway PostgreSQL server and runs the benchmarks on
# SQLite and PostgreSQL. One line per measurement:
#   BENCH <work> | <engine> | <program ms> | <bare ms> | <ratio> | <goal ratio>
# (the memory line: peak MB | goal MB | their ratio | 1.0).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
. "$top/tools/throwaway-pg.sh"
export QT_QPA_PLATFORM=offscreen
cd "${NVKD_BUILD_DIR:-$top/build}"
for engine in sqlite postgresql; do
  NVKD_TEST_ENGINE=$engine ./tests/bench_volumes
done
