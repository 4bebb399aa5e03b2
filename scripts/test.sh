#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all test suites.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=$("$root/scripts/configure.sh" | tail -n 1)
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
jobs=$(nproc)
# With TROVEX_FAIL_ON_WARNINGS set (CI), a warning fails the build as -Werror would. The
# compiler's flags stay as they are, so the compiler cache of a normal build still hits, and a
# cached object replays its warnings.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake --build "$build" -j "$jobs" 2>&1 | tee "$log"
if [ -n "${TROVEX_FAIL_ON_WARNINGS:-}" ] && grep -q 'warning:' "$log"; then
  echo "The build warns; warnings count as errors here:" >&2
  grep 'warning:' "$log" | sort -u >&2
  exit 1
fi
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300 "$@"
