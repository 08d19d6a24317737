#!/usr/bin/env bash
# Sets the machine up, builds, and starts the program on the embedded SQLite database.
# The base folder (Config.ini, db/, report/, ...) is $NVKD_HOME, by default ~/nvkd.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
# The program alone: the tests and benchmarks are built by tools/test.sh and tools/bench.sh.
NVKD_BUILD_TARGETS=nvkd "$top/tools/build.sh"
export NVKD_HOME="${NVKD_HOME:-$HOME/nvkd}"
mkdir -p "$NVKD_HOME"
exec "$top/build/nvkd"
