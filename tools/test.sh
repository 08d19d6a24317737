#!/usr/bin/env bash
# Sets the machine up, builds, starts a throwaway PostgreSQL server on 127.0.0.1 and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
"$top/tools/build.sh"

. "$top/tools/throwaway-pg.sh"
export QT_QPA_PLATFORM=offscreen
cd "${NVKD_BUILD_DIR:-$top/build}"
# The server keeps UTC and the tests run far from it, so every date test checks zone-free storage.
TZ=Asia/Shanghai ctest --output-on-failure -j2 "$@"
