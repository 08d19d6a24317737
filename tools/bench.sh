#!/usr/bin/env bash
# Builds an optimised tree (build-bench/), starts a throwaway PostgreSQL server as tools/test.sh
# does, runs every benchmark of the project (those that touch a database once per engine) and
# prints one line per measurement:
#   BENCH <work> | <engine> | <program ms> | <baseline ms> | <ratio> | <goal, and whether it holds>
# Pass benchmark names to run only those (e.g. tools/bench.sh bench_report); NVKD_BENCH_ONLY=<text>
# runs only the measurements of bench_volumes whose work holds that text.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# Benchmarks that open the test database (run on sqlite and postgresql), and those that do not.
db_benches=(bench_dictionary bench_export bench_report bench_volumes)
plain_benches=(bench_start)

selected=("$@")
wanted() { [ ${#selected[@]} -eq 0 ] && return 0; local s; for s in "${selected[@]}"; do [ "$s" = "$1" ] && return 0; done; return 1; }

"$top/tools/install-deps.sh"
build="${NVKD_BENCH_BUILD_DIR:-$top/build-bench}"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
for b in "${db_benches[@]}" "${plain_benches[@]}"; do wanted "$b" && targets+=("$b"); done
[ ${#targets[@]} -gt 0 ] || { echo "no such benchmark: $*" >&2; exit 2; }
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
log="$build/bench.log"  # the programs' other output, for when a line says "failed"
: > "$log"
status=0
need_pg=""
for b in "${db_benches[@]}"; do wanted "$b" && need_pg=1; done
[ -n "$need_pg" ] && . "$top/tools/pg-throwaway.sh"
for b in "${db_benches[@]}"; do
  wanted "$b" || continue
  for engine in sqlite postgresql; do
    NVKD_TEST_ENGINE=$engine "$build/tests/$b" 2>>"$log" | tee -a "$log" | grep '^BENCH' || { echo "BENCH $b | $engine | failed" ; status=1; }
  done
done
for b in "${plain_benches[@]}"; do
  wanted "$b" || continue
  "$build/tests/$b" 2>>"$log" | tee -a "$log" | grep '^BENCH' || { echo "BENCH $b | none | failed"; status=1; }
  # Again on an X server with a window manager, as an operator's desktop starts it.
  QT_QPA_PLATFORM=xcb "$top/tools/look.sh" "$build/tests/$b" 2>>"$log" | tee -a "$log" | grep '^BENCH' \
    || { echo "BENCH $b under Xvfb | none | failed"; status=1; }
done
exit $status
