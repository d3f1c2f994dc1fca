#!/usr/bin/env bash
# Configures and builds both programs, the tools, the tests and the benchmarks into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MERCANTO_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERCANTO_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j"${MERCANTO_JOBS:-2}"
