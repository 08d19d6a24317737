#!/usr/bin/env bash
# Sets the machine up, builds, starts a throwaway PostgreSQL server on 127.0.0.1 and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
# The tests run in a Debug build (Qt's assertions on) with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of its own; any report fails the test.
build="${NVKD_BUILD_DIR:-$top/build-asan}"
NVKD_BUILD_DIR="$build" "$top/tools/build.sh" -DCMAKE_BUILD_TYPE=Debug -DNVKD_SANITIZE=ON
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
pgdir=$(mktemp -d /tmp/nvkd-pg.XXXXXX)
chown postgres "$pgdir" 2>/dev/null || true
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
stop_pg() { as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true; rm -rf "$pgdir"; }
trap stop_pg EXIT
pwfile="$pgdir/pw"
echo "nvkd-test" > "$pwfile"; chmod 644 "$pwfile"
as_pg "$pgbin/initdb" -D "$pgdir/data" -U postgres --auth=scram-sha-256 --pwfile="$pwfile" -E UTF8 >/dev/null
started=""
for _ in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 30000))
  if as_pg "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/log" -w -o \
      "-h 127.0.0.1 -p $port -k $pgdir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null; then
    started=1; break
  fi
done
[ -n "$started" ] || { cat "$pgdir/log" >&2; echo "PostgreSQL did not start" >&2; exit 1; }

export NVKD_TEST_PG_HOST=127.0.0.1 NVKD_TEST_PG_PORT=$port NVKD_TEST_PG_USER=postgres NVKD_TEST_PG_PASSWORD=nvkd-test
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j2 "$@"
