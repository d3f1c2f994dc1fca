#!/usr/bin/env bash
# Builds and runs the benchmarks against SQLite and a throwaway PostgreSQL cluster; each prints
# its table and the ratios it exists to show, measured in one run. A benchmark that fails does
# not stop the others; the failed ones are named at the end and the exit status is 1.
# Usage: scripts/bench.sh [BENCHMARK_OPTION...]   (passed to every benchmark program)
#        scripts/bench.sh --list                   (the programs it would run, built as they are)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MERCANTO_BUILD_DIR:-$root/build}

# The benchmark programs: regular executable files only (CMake keeps folders such as
# bench_numbering_autogen beside them).
programs() {
    local bench
    for bench in "$build"/bench/bench_*; do
        [ -f "$bench" ] && [ -x "$bench" ] && echo "$bench"
    done
    return 0
}

if [ "${1:-}" = "--list" ]; then
    programs
    exit 0
fi

"$root/scripts/bootstrap.sh"
"$root/scripts/build.sh"
cluster=$(mktemp -d /tmp/mercanto-bench-pg.XXXXXX)
cleanup() { "$root/scripts/pg-cluster.sh" stop "$cluster" || true; rm -rf "$cluster"; }
trap cleanup EXIT
MERCANTO_BENCH_PG=$("$root/scripts/pg-cluster.sh" start "$cluster")
export MERCANTO_BENCH_PG QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
[ $# -gt 0 ] || set -- --benchmark_color=false
failed=()
ran=0
while IFS= read -r bench; do
    name=$(basename "$bench")
    echo "== $name"
    ran=$((ran + 1))
    if ! "$bench" "$@" </dev/null; then
        echo "== $name FAILED" >&2
        failed+=("$name")
    fi
done < <(programs)
if [ "$ran" -eq 0 ]; then
    echo "No benchmark programs in $build/bench (is libbenchmark-dev installed?)" >&2
    exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed benchmarks (${#failed[@]} of $ran): ${failed[*]}" >&2
    exit 1
fi
echo "All $ran benchmarks ran."
