#!/usr/bin/env bash
# Installs what is missing, builds the two programs and the setup tool, prepares the demo working
# folder demo/ (once) and runs the program in it. Usage: scripts/run-demo.sh [mercanto|tillane]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "Usage: scripts/run-demo.sh [mercanto|tillane]   (default: mercanto)"; }
program=${1:-mercanto}
case "$program" in
    mercanto | tillane) ;;
    -h | --help) usage; exit 0 ;;
    *) echo "scripts/run-demo.sh: unknown program \"$program\"" >&2; usage >&2; exit 2 ;;
esac
"$root/scripts/bootstrap.sh"
# Only what the demo runs: the tests and benchmarks are most of a full build. They go into the
# same folder, so scripts/test.sh later reuses what is built here.
"$root/scripts/build.sh" --target mercanto tillane mercanto-setup
build=${MERCANTO_BUILD_DIR:-$root/build}
demo=${MERCANTO_DEMO_DIR:-$root/demo}
if [ ! -f "$demo/PathConfig.xml" ]; then
    "$build/tools/mercanto-setup" --folder "$demo"
fi
cd "$demo"    # the programs read PathConfig.xml from the current folder
exe="$build/programs/$program/$program"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$exe"
fi

# No display: xvfb-run picks a free display and hands DISPLAY and XAUTHORITY to the command. The
# inner shell tells them, with its own process id, then becomes the program (same id), so
# `kill PID` ends the program and xvfb-run then stops the X server. The authority file lives
# here rather than in xvfb-run's own temporary folder, which Ctrl+C would leave behind.
xauth_dir=$(mktemp -d /tmp/mercanto-demo-x.XXXXXX)
trap 'rm -rf "$xauth_dir"' EXIT
# shellcheck disable=SC2016  # $DISPLAY, $XAUTHORITY and $$ are the inner shell's
xvfb-run -a -f "$xauth_dir/Xauthority" -s "-screen 0 1600x1000x24" bash -c '
    echo "No display: running under a virtual X server (xvfb-run) on $DISPLAY." \
        "Stop it with Ctrl+C, or \`kill $$\`."
    echo "Screenshot: XAUTHORITY=$XAUTHORITY import -window root -display $DISPLAY shot.png"
    exec "$@"' run-demo "$exe"
