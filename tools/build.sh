#!/usr/bin/env bash
# Configures and builds the program and its tests into build/ (optimised). Extra arguments go to
# CMake's configure step, e.g. the test build: -DCMAKE_BUILD_TYPE=Debug -DNVKD_SANITIZE=ON.
# NVKD_BUILD_TARGETS names the targets to build (e.g. "nvkd", the program alone); all by default.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${NVKD_BUILD_DIR:-$top/build}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for t in ${NVKD_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
