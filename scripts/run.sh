#!/usr/bin/env bash
# Installs what is missing, builds Trovex and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=$("$root/scripts/configure.sh" | tail -n 1)
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake --build "$build" --target trovex
exec "$build/bin/trovex" "$@"
