#!/usr/bin/env bash
# The checks CI runs fail on what they are there to catch: each runs on a copy of its input in a
# temporary tree, once as the checkout has it (passes) and once with the fault (fails, naming it).
# The compiler is one of them: a control's place given as bare numbers does not compile.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# expect <name> <exit: 0 or nonzero> <text the output holds, or ""> <command>...
expect() {
    local name=$1 want=$2 text=$3
    shift 3
    local out rc
    out=$("$@" 2>&1)
    rc=$?
    if { [[ $want == 0 && $rc -eq 0 ]] || [[ $want == nonzero && $rc -ne 0 ]]; } &&
        { [[ -z $text ]] || [[ $out == *"$text"* ]]; }; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAILED: %s (exit %s, wanted %s%s)\n%s\n' "$name" "$rc" "$want" "${text:+, output holding \"$text\"}" "$out"
    fi
}

# ---- The layer table: a layer has one line, for the check script and for CMake ----
tree=$work/layers
mkdir -p "$tree/scripts" "$tree/cmake" "$tree/src/fs" "$tree/src/cf" "$tree/tests"
cp "$root/scripts/check-layers.sh" "$tree/scripts/"
cp "$root/cmake/TrovexTargets.cmake" "$tree/cmake/"
printf '#include "cf/Lower.h"\n' >"$tree/src/fs/Upper.cpp"
printf '#pragma once\n' >"$tree/src/cf/Lower.h"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(layers NONE)
include(cmake/TrovexTargets.cmake)
trovex_read_layers(${CMAKE_SOURCE_DIR}/cmake/layers.txt)
CMAKE

cp "$root/cmake/layers.txt" "$tree/cmake/layers.txt"
expect "the checkout's table passes the layer check" 0 "" bash "$tree/scripts/check-layers.sh"
expect "the checkout's table configures" 0 "" cmake -S "$tree" -B "$work/layers-build"

# The same line twice, a second line with other layers beneath, and a whole block repeated.
grep -E '^fs[[:space:]]' "$root/cmake/layers.txt" >>"$tree/cmake/layers.txt"
expect "a layer line twice fails the layer check" nonzero "fs has a line already" bash "$tree/scripts/check-layers.sh"
cp "$root/cmake/layers.txt" "$tree/cmake/layers.txt"
printf 'cf                       core strings\n' >>"$tree/cmake/layers.txt"
expect "a second line of a layer fails the layer check" nonzero "cf has a line already" \
    bash "$tree/scripts/check-layers.sh"
rm -rf "$work/layers-build"
expect "a second line of a layer fails the configure" nonzero "cf has a line already" \
    cmake -S "$tree" -B "$work/layers-build"
cp "$root/cmake/layers.txt" "$tree/cmake/layers.txt"
grep -E '^platform/fw/' "$root/cmake/layers.txt" >>"$tree/cmake/layers.txt"
expect "a repeated block fails the layer check" nonzero "platform/fw/values has a line already" \
    bash "$tree/scripts/check-layers.sh"

# ---- The format check without its clang-format: a local run skips, a CI run fails ----
tree=$work/format
mkdir -p "$tree/scripts" "$tree/bin"
cp "$root/scripts/check-format.sh" "$tree/scripts/"
# The only formatter on the path is of another major version.
printf '#!/bin/sh\necho "clang-format version 13.0.1"\n' >"$tree/bin/clang-format"
chmod +x "$tree/bin/clang-format"
ln -s "$(command -v dirname)" "$tree/bin/dirname"
expect "a local run without clang-format 14 skips" 0 "format check skipped" \
    env -u CI PATH="$tree/bin" "$BASH" "$tree/scripts/check-format.sh"
expect "a CI run without clang-format 14 fails" nonzero "format check failed" \
    env CI=true PATH="$tree/bin" "$BASH" "$tree/scripts/check-format.sh"
expect "a CI run with CI=1 without clang-format 14 fails" nonzero "format check failed" \
    env CI=1 PATH="$tree/bin" "$BASH" "$tree/scripts/check-format.sh"

# ---- A control's place is written with its field names: a bare list of numbers does not compile ----
place=$work/place
mkdir -p "$place"
read -ra qt <<<"$(pkg-config --cflags Qt6Widgets Qt6Xml)"
compile() { c++ -std=c++20 -fsyntax-only -I"$root/src" "${qt[@]}" -x c++ "$1"; }
printf '#include "controls/Kit.h"\nkit::Place p{.left = 20, .top = 13, .width = 240, .height = 130, .tab = 0};\n' \
    >"$place/named.cpp"
printf '#include "controls/Kit.h"\nkit::Place p{0, 20, 13, 240, 130};\n' >"$place/bare.cpp"
expect "a place written with its field names compiles" 0 "" compile "$place/named.cpp"
expect "a place written as a bare list of numbers does not compile" nonzero "error" compile "$place/bare.cpp"

printf '%d passed, %d failed\n' "$passed" "$failed"
[[ $failed -eq 0 ]]
