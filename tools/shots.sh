#!/usr/bin/env bash
# Saves a picture of each main window of the program into a folder, for a look after a change:
#   tools/shots.sh <folder>          offscreen, on a fresh SQLite database with a few records
#   tools/shots.sh --look <folder>   the same under Xvfb with the openbox window manager (tools/look.sh)
# The pictures come from build/tests/shots (built with the tests); nothing here is a test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
look=0
if [ "${1:-}" = "--look" ]; then
  look=1
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [--look] <folder>" >&2
  exit 2
fi
build="${NVKD_BUILD_DIR:-$top/build}"
cmake --build "$build" --target shots -j"$(nproc)" >/dev/null
if [ "$look" = 1 ]; then
  exec "$top/tools/look.sh" "$build/tests/shots" "$1"
fi
QT_QPA_PLATFORM=offscreen exec "$build/tests/shots" "$1"
