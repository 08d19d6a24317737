# Sourced by the test and benchmark commands: starts a throwaway PostgreSQL server on 127.0.0.1,
# stopped and removed when the shell exits, and exports the NVKD_TEST_PG_* variables for it.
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
      "-h 127.0.0.1 -p $port -k $pgdir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c timezone=UTC -c log_timezone=UTC" start >/dev/null; then
    started=1; break
  fi
done
[ -n "$started" ] || { cat "$pgdir/log" >&2; echo "PostgreSQL did not start" >&2; exit 1; }
export NVKD_TEST_PG_HOST=127.0.0.1 NVKD_TEST_PG_PORT=$port NVKD_TEST_PG_USER=postgres NVKD_TEST_PG_PASSWORD=nvkd-test
