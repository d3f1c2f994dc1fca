#!/usr/bin/env bash
# Builds and runs the benchmarks against SQLite and a throwaway PostgreSQL cluster; each prints
# its table and the ratios it exists to show, measured in one run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"
"$root/scripts/build.sh"
cluster=$(mktemp -d /tmp/mercanto-bench-pg.XXXXXX)
cleanup() { "$root/scripts/pg-cluster.sh" stop "$cluster" || true; rm -rf "$cluster"; }
trap cleanup EXIT
MERCANTO_BENCH_PG=$("$root/scripts/pg-cluster.sh" start "$cluster")
export MERCANTO_BENCH_PG QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
build=${MERCANTO_BUILD_DIR:-$root/build}
for bench in "$build"/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    if [ $# -gt 0 ]; then "$bench" "$@"; else "$bench" --benchmark_color=false; fi
done
