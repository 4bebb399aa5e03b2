#!/usr/bin/env bash
# Configures the build folder once; later calls reuse it so nothing is rebuilt needlessly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TROVEX_BUILD_DIR:-$root/build}
# Compiler caches hit from any checkout folder: paths are hashed relative to the checkout,
# and the working folder (which debug information names) is left out of the hash.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
# TROVEX_CONFIGURE_ARGS adds cache settings (CI turns warnings into errors with it).
if [ ! -f "$build/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TROVEX_CONFIGURE_ARGS:-} "$@"
elif [ -n "${TROVEX_CONFIGURE_ARGS:-}" ]; then
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" ${TROVEX_CONFIGURE_ARGS} >/dev/null
fi
echo "$build"
