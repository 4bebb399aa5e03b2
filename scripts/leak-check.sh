#!/usr/bin/env bash
# The leak check: the program and every test suite run with the LeakSanitizer runtime
# preloaded (no sanitizer build is needed). The program starts offscreen and is quit by
# SIGTERM; where Xvfb and xdotool are installed it is also started on a virtual X display and
# quit by Ctrl+Q. Fails on any leak report from our own executables, on a suite that fails or
# stops before its end, on a program that does not quit cleanly, and on the sanitizer crashing
# in any process. Leaks inside libraries we do not own are listed in
# scripts/lsan.supp; the tools the tests start (strace, coreutils) are not ours and their
# reports are only counted. A test child run under strace cannot be checked (the sanitizer
# needs ptrace itself) and is counted as such.
#
# Usage: scripts/leak-check.sh [suite regex]   (LEAK_JOBS suites at once, 3 by default;
# KEEP_LEAK_LOGS=1 keeps the reports and outputs in the temporary folder it names)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build=$("$root/scripts/configure.sh" | tail -n 1)
jobs=${LEAK_JOBS:-3}
filter=${1:-.}

runtime=$(gcc -print-file-name=liblsan.so)
if [[ ! -e $runtime ]]; then
    echo "leak-check: no LeakSanitizer runtime (liblsan.so); install the compiler's liblsan package" >&2
    exit 2
fi
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake --build "$build" -j "$jobs" >/dev/null

out=$(mktemp -d "${TMPDIR:-/tmp}/trovex-leaks-XXXXXX")
[[ -z ${KEEP_LEAK_LOGS:-} ]] || echo "leak-check: reports kept in $out"
trap '[[ -n ${KEEP_LEAK_LOGS:-} ]] || rm -rf "$out"' EXIT
# Reports go to one file per process (log_exe_name puts the executable's name in it); the exit
# status stays the program's own, so a tool's leak does not fail the test that ran the tool.
lsan_options() {
    printf 'suppressions=%s:print_suppressions=0:fast_unwind_on_malloc=0:malloc_context_size=30:' \
        "$root/scripts/lsan.supp"
    printf 'log_path=%s/lsan:log_exe_name=1:exitcode=0' "$1"
}
start=$SECONDS
failed=0

# --- the test suites --------------------------------------------------------------------------
suite() {
    local name=$1 dir=$out/$1
    mkdir -p "$dir"
    if (cd "$build" && QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=$(lsan_options "$dir") \
        timeout 1800 env LD_PRELOAD="$runtime" "bin/$name" >"$dir/output.txt" 2>&1); then
        # The sanitizer ends a process it crashed in with the exit status it was given (0):
        # only the test summary at the end tells a suite that ran to its end.
        if grep -q '^\[==========\] .* ran\.' "$dir/output.txt"; then
            echo ok >"$dir/status"
        else
            echo "ended before its tests did" >"$dir/status"
        fi
    else
        echo "failed ($?)" >"$dir/status"
    fi
}
export -f suite lsan_options
export build runtime out root
suites=$(cd "$build/bin" && ls | grep '^tests_' | grep -E -- "$filter" || true)
if [[ -n $suites ]]; then
    printf '%s\n' $suites | xargs -P "$jobs" -I{} bash -c 'suite {}'
fi

# --- the program ------------------------------------------------------------------------------
# A fresh HOME, settings and runtime folder; waits until the program serves its instance socket.
program_home() {
    local home=$1
    mkdir -p "$home/home" "$home/config" "$home/run"
    chmod 700 "$home/run"
}
running() {   # a child that ended is a zombie until it is waited for
    [[ -r /proc/$1/stat ]] && [[ $(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) != Z ]]
}
wait_for_instance() {
    local pid=$1 socket=$2
    for _ in $(seq 600); do
        running "$pid" || return 1
        [[ -S $socket ]] && return 0
        sleep 0.1
    done
    return 1
}
wait_for_exit() {   # the exit status, or 124 after 60 seconds (the program is then killed)
    local pid=$1
    for _ in $(seq 600); do
        if ! running "$pid"; then
            wait "$pid" && return 0 || return $?
        fi
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 124
}
start_program() {   # name, then extra environment; sets $pid and $socket
    local name=$1 dir=$out/$1
    shift
    mkdir -p "$dir"
    program_home "$dir/home"
    socket=$dir/home/run/com.quenbrook.trovex/instance
    env HOME="$dir/home/home" XDG_CONFIG_HOME="$dir/home/config" XDG_RUNTIME_DIR="$dir/home/run" \
        LSAN_OPTIONS="$(lsan_options "$dir")" "$@" LD_PRELOAD="$runtime" \
        "$build/bin/trovex" >"$dir/output.txt" 2>&1 &
    pid=$!
}
program_result() {   # name, exit status
    if [[ $2 == 0 ]]; then echo ok >"$out/$1/status"; else echo "quit with status $2" >"$out/$1/status"; fi
}

start_program program-sigterm QT_QPA_PLATFORM=offscreen
if wait_for_instance "$pid" "$socket"; then
    sleep 1   # the first window finishes opening
    kill -TERM "$pid"
fi
status=0
wait_for_exit "$pid" || status=$?
program_result program-sigterm "$status"

if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    mkfifo "$out/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >/dev/null 2>&1 &
    xvfb=$!
    read -r -t 30 display <"$out/display" || display=
    if [[ -n $display ]]; then
        export DISPLAY=:$display
        start_program program-ctrl-q QT_QPA_PLATFORM=xcb
        status=0
        if wait_for_instance "$pid" "$socket" &&
            window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) &&
            [[ -n $window ]]; then
            sleep 1
            xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q || true
        else
            kill -TERM "$pid" 2>/dev/null || true
            echo "leak-check: the program's window did not show on the virtual display" >>"$out/program-ctrl-q/output.txt"
            status=125
        fi
        wait_for_exit "$pid" || status=$?
        program_result program-ctrl-q "$status"
        unset DISPLAY
    else
        echo "leak-check: Xvfb did not start; Ctrl+Q not checked"
    fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
else
    echo "leak-check: no Xvfb or xdotool; Ctrl+Q not checked"
fi

# --- the verdict ------------------------------------------------------------------------------
# A report of the sanitizer's own crash (a fatal signal, a failed check in its runtime), not of
# leaks. It fails the run whichever process it came from: the crashed process ended with status
# 0 (exitcode=0 above), so the test that ran it may have passed on a result it never had.
crash_report() {
    grep -E 'ERROR: LeakSanitizer: |LeakSanitizer:DEADLYSIGNAL|CHECK failed' "$1" |
        grep -qv 'ERROR: LeakSanitizer: detected memory leaks'
}
others=0
traced=0
for dir in "$out"/*/; do
    name=$(basename "$dir")
    leaks=0
    crashes=0
    for log in "$dir"lsan.*; do
        [[ -e $log ]] || continue
        exe=$(basename "$log")
        exe=${exe#lsan.}
        exe=${exe%.*}
        if grep -q 'does not work under ptrace' "$log"; then
            traced=$((traced + 1))
        elif crash_report "$log"; then
            crashes=$((crashes + 1))
            echo "=== $name: the leak sanitizer crashed in $exe"
            cat "$log"
        elif [[ $exe != trovex && $exe != tests_* ]]; then
            others=$((others + 1))
        else
            leaks=$((leaks + 1))
            echo "=== $name: report from $exe"
            cat "$log"
        fi
    done
    status=$(cat "$dir/status" 2>/dev/null || echo "did not run")
    if [[ $status != ok ]]; then
        echo "=== $name: $status"
        tail -n 40 "$dir/output.txt" 2>/dev/null || true
    fi
    if ((leaks || crashes)) || [[ $status != ok ]]; then
        failed=$((failed + 1))
        echo "LEAK-CHECK $name: FAIL"
    else
        echo "LEAK-CHECK $name: clean"
    fi
done
echo "leak-check: $((SECONDS - start)) s; $traced test children under strace not checkable;" \
    "$others reports from other programs ignored"
((failed == 0))
