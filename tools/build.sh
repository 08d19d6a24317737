#!/usr/bin/env bash
# Configures and builds the program and its tests into build/ (optimised). Extra arguments go to
# CMake's configure step, e.g. the test build: -DCMAKE_BUILD_TYPE=Debug -DNVKD_SANITIZE=ON.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${NVKD_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
