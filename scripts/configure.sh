#!/usr/bin/env bash
# Configures the build folder once; later calls reuse it so nothing is rebuilt needlessly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TROVEX_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
echo "$build"
