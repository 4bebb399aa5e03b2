#!/usr/bin/env bash
# Configures the build folder once; later calls reuse it so nothing is rebuilt needlessly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TROVEX_BUILD_DIR:-$root/build}
# Compiler caches hit from any checkout folder: paths are hashed relative to the checkout,
# and the working folder (which debug information names) is left out of the hash.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
echo "$build"
