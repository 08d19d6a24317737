#!/usr/bin/env bash
# Sets the machine up, builds, starts a throwaway PostgreSQL server on 127.0.0.1 and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The print tests also print to a CUPS PDF queue of their own (tools/cups-throwaway.sh).
"$top/tools/install-deps.sh" cups cups-client printer-driver-cups-pdf
# The tests run in a Debug build (Qt's assertions on) with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own; any report fails the test.
build="${NVKD_BUILD_DIR:-$top/build-asan}"
NVKD_BUILD_DIR="$build" "$top/tools/build.sh" -DCMAKE_BUILD_TYPE=Debug -DNVKD_SANITIZE=ON
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"

. "$top/tools/pg-throwaway.sh"
# The print tests print to a real queue too: a CUPS PDF queue of their own.
. "$top/tools/cups-throwaway.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# The server keeps UTC and the tests run far from it, so every date test checks zone-free storage.
TZ=Asia/Shanghai ctest --output-on-failure -j2 "$@"
