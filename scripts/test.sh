#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on SQLite and on a throwaway PostgreSQL
# cluster started on 127.0.0.1 for the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"
"$root/scripts/build.sh"

cluster=$(mktemp -d /tmp/mercanto-pg.XXXXXX)
cleanup() { "$root/scripts/pg-cluster.sh" stop "$cluster" || true; rm -rf "$cluster"; }
trap cleanup EXIT
MERCANTO_TEST_PG=$("$root/scripts/pg-cluster.sh" start "$cluster")
export MERCANTO_TEST_PG
export MERCANTO_REQUIRE_PG=1   # a PostgreSQL case without a server fails instead of skipping
export QT_QPA_PLATFORM=offscreen
echo "PostgreSQL for the tests: $MERCANTO_TEST_PG"
cd "${MERCANTO_BUILD_DIR:-$root/build}"
ctest -j"${MERCANTO_JOBS:-2}" --output-on-failure --timeout 600
# The short form of the fuzzing (the corpus replays ran above, in the normal build): each reader
# fuzzed for a few seconds under libFuzzer with the sanitizers, in a build folder of its own.
"$root/scripts/fuzz.sh" --time "${MERCANTO_FUZZ_SECONDS:-10}"
