#!/usr/bin/env bash
# Builds the test suites with a sanitizer in a build folder of its own and runs them there.
# Run it before a change that touches memory ownership or threads lands.
#
# Usage: scripts/sanitize.sh address|thread [suite label regex, e.g. '^(fs|info)$']
#   address  AddressSanitizer and UndefinedBehaviorSanitizer over every suite (build-asan/)
#   thread   ThreadSanitizer over the suites whose code runs worker threads (build-tsan/)
# SANITIZE_JOBS sets the build and test jobs (the number of cores by default).
# Fails on any sanitizer report and on a failing test; the reports are in the ctest output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-}
jobs=${SANITIZE_JOBS:-$(nproc)}
"$root/scripts/deps.sh"
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

case $mode in
address)
    build=$root/build-asan
    # Boost's ucontext fibers tell AddressSanitizer of every stack switch
    # (__sanitizer_start_switch_fiber and __sanitizer_finish_switch_fiber around each swap),
    # so each cooperative thread has a fake stack of its own and a frame used after its
    # function returned is reported on any of them (tests/platform_fw/StackUseAfterReturnTest).
    # Boost 1.74 never frees the fake stack of a fiber that ended, some 40 KB each; ctest runs
    # every test in a process of its own, which keeps that small.
    flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    flags+=" -DBOOST_USE_UCONTEXT -DBOOST_USE_ASAN"
    filter=${2:-.}
    # Leaks have their own check (scripts/leak-check.sh), with the suppressions Qt needs.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:suppressions=$root/scripts/asan.supp
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
thread)
    build=$root/build-tsan
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    # The suites whose code starts worker threads; the others run on the GUI thread alone.
    filter=${2:-'^(platform_fw|platform_pluginkit|platform_finder|platform_carbon|fs|fileview|bars|tools|info|extras|browser)$'}
    export TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
    ;;
*)
    echo "usage: scripts/sanitize.sh address|thread [suite regex]" >&2
    exit 2
    ;;
esac

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROVEX_BUILD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
fi
# Only the suites the run tests are built: a sanitizer build of the rest takes long for nothing.
# Each suite's label is its folder under tests/, its program tests_<folder>.
targets=()
for dir in "$root"/tests/*/; do
    suite=$(basename "$dir")
    grep -q "^trovex_test_suite($suite " "$root/tests/CMakeLists.txt" || continue
    if printf '%s\n' "$suite" | grep -Eq -- "$filter"; then targets+=("tests_$suite"); fi
done
# The app suite starts the program itself.
case " ${targets[*]} " in *" tests_app "*) targets+=(trovex) ;; esac
if [ ${#targets[@]} -eq 0 ]; then
    echo "no suite matches '$filter'" >&2
    exit 2
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 1200 -L "$filter"
