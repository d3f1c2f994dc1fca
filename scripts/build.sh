#!/usr/bin/env bash
# Configures and builds into build/ (or $MERCANTO_BUILD_DIR): everything (both programs, the
# tools, the tests and the benchmarks), or only the named targets and what they need.
# Usage: scripts/build.sh [--target NAME...] [CMAKE_OPTION...]
#   e.g. scripts/build.sh --target mercanto tillane mercanto-setup
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MERCANTO_BUILD_DIR:-$root/build}
targets=()
options=()
while [ $# -gt 0 ]; do
    case "$1" in
        --target)
            shift
            while [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; do
                targets+=("$1")
                shift
            done
            if [ ${#targets[@]} -eq 0 ]; then
                echo "scripts/build.sh: --target needs at least one target name" >&2
                exit 2
            fi
            ;;
        *)
            options+=("$1")
            shift
            ;;
    esac
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERCANTO_WERROR=ON \
    "${options[@]}" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$build" -j"${MERCANTO_JOBS:-2}" --target "${targets[@]}"
else
    cmake --build "$build" -j"${MERCANTO_JOBS:-2}"
fi
