#!/usr/bin/env bash
# Fuzzes the file readers: builds the targets of fuzz/ with clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer into a build folder of their own, then runs each target for a
# while, starting from its corpus in fuzz/corpus/<name>/.
#
# Usage: scripts/fuzz.sh [--time SECONDS] [--merge] [--build-only] [TARGET...]
#   --time N      seconds per target (default 30)
#   --merge       add the new inputs that reach new code to fuzz/corpus/<name>/ (minimised)
#   --build-only  build the targets and stop
#   TARGET        pathconfig dbconfig params cache template cipher (default: all)
# Build folder: $MERCANTO_FUZZ_BUILD_DIR, else build-fuzz/ in the checkout. A crash, a hang, a
# broken property or too much memory leaves its input in <build folder>/findings/ and makes the
# script exit with status 1; replay it with <build folder>/fuzz/<name>_fuzz FILE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MERCANTO_FUZZ_BUILD_DIR:-$root/build-fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd) # the targets change their current folder: every path absolute
all_targets=(pathconfig dbconfig params cache template cipher)
seconds=30
merge=0
build_only=0
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --time)
            seconds=${2:?scripts/fuzz.sh: --time needs a number of seconds}
            shift 2
            ;;
        --merge) merge=1; shift ;;
        --build-only) build_only=1; shift ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "scripts/fuzz.sh: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
    [ -d "$root/fuzz/corpus/$t" ] || { echo "scripts/fuzz.sh: no target $t" >&2; exit 2; }
done

# clang and its libFuzzer and sanitizer runtimes (scripts/bootstrap.sh installs them too), when
# missing.
missing=()
for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" = 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DMERCANTO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
names=()
for t in "${targets[@]}"; do names+=("${t}_fuzz"); done
cmake --build "$build" -j"${MERCANTO_JOBS:-2}" --target "${names[@]}"
[ $build_only = 1 ] && exit 0

# The readers' files are a few kilobytes; templates with their data a few more.
max_len() { case "$1" in template) echo 16384 ;; cache) echo 8192 ;; *) echo 4096 ;; esac; }

findings=$build/findings
mkdir -p "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
failed=0
summary=()
for t in "${targets[@]}"; do
    corpus=$root/fuzz/corpus/$t
    work=$build/corpus/$t # the inputs found, kept between runs of the script
    mkdir -p "$work"
    log=$build/$t.log
    dict=()
    case "$t" in
        pathconfig|dbconfig|params) dict=(-dict="$root/fuzz/xml.dict") ;;
        template) dict=(-dict="$root/fuzz/template.dict") ;;
    esac
    echo "== $t: ${seconds}s"
    before=$(ls "$findings" | grep -c "^$t-" || true)
    set +e
    "$build/fuzz/${t}_fuzz" "$work" "$corpus" "${dict[@]}" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len="$(max_len "$t")" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/$t-" >"$log" 2>&1
    status=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    size=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -1 | sed 's/corp: //')
    crashes=$(( $(ls "$findings" | grep -c "^$t-" || true) - before ))
    if [ $status -ne 0 ] && [ "$crashes" -eq 0 ]; then
        crashes=1 # stopped without leaving an input (a failure of the run itself)
    fi
    if [ "$crashes" -gt 0 ]; then
        failed=1
        grep -m1 -E 'ERROR: |Property does not hold|runtime error|ALARM|out-of-memory' "$log" || true
        echo "   log: $log"
    fi
    if [ $merge = 1 ]; then
        before_merge=$(ls "$corpus" | wc -l)
        "$build/fuzz/${t}_fuzz" -merge=1 -max_len="$(max_len "$t")" -rss_limit_mb=2048 \
            "$corpus" "$work" >"$build/$t.merge.log" 2>&1 || true
        echo "   corpus: $before_merge -> $(ls "$corpus" | wc -l) files"
    fi
    summary+=("$(printf '%-11s runs %-9s corpus %-12s crashes %s' "$t" "${runs:-0}" "${size:-?}" "$crashes")")
done
echo
printf '%s\n' "${summary[@]}"
[ $failed = 0 ] || echo "Inputs that failed: $findings"
exit $failed
