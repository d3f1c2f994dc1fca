#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo working folder demo/ (once) and runs the
# program in it. Usage: scripts/run-demo.sh [mercanto|tillane]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-mercanto}
"$root/scripts/bootstrap.sh"
"$root/scripts/build.sh"
build=${MERCANTO_BUILD_DIR:-$root/build}
demo=${MERCANTO_DEMO_DIR:-$root/demo}
if [ ! -f "$demo/PathConfig.xml" ]; then
    "$build/tools/mercanto-setup" --folder "$demo"
fi
cd "$demo"    # the programs read PathConfig.xml from the current folder
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running under a virtual X server (xvfb-run)."
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build/programs/$program/$program"
fi
exec "$build/programs/$program/$program"
