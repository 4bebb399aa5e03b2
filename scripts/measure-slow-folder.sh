#!/usr/bin/env bash
# How long Trovex's window goes without answering while every status read of one folder takes
# 1.5 s (as on a network mount whose server stopped answering). Starts the program under a
# virtual X server with a window manager and a home of its own that holds the folder "slow",
# slows the reads of that folder with strace, then with real keys and clicks moves the file
# pane's selection over its row, draws every row again and asks Get Info for it, while
# bench_window_gaps pings the window every 50 ms. Prints the longest wait for an answer.
#
#     scripts/measure-slow-folder.sh [trovex binary] [bench_window_gaps binary]
#
# Needs xvfb-run, openbox, xdotool and strace. A timed measurement: not a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
trovex=${1:-$root/build/bin/trovex}
gaps=${2:-$root/build/bin/bench_window_gaps}
if [[ -z "${MEASURE_SLOW_IN_X:-}" ]]; then
    MEASURE_SLOW_IN_X=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$trovex" "$gaps"
fi

work=$(mktemp -d)
cleanup() {
    local p
    for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
home=$work/home
mkdir -p "$home/slow/inner" "$home/other" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
for i in 1 2 3; do
    echo "$i" >"$home/slow/file$i"
    echo "$i" >"$home/file$i.txt"
done
export HOME=$home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb

openbox >/dev/null 2>&1 &
sleep 1
"$trovex" >"$work/log" 2>&1 &
pid=$!
win=
for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [[ -n $win ]] && break
    sleep 0.2
done
[[ -n $win ]] || { echo "no window"; exit 1; }
xdotool windowmove "$win" 0 0 windowsize "$win" 1000 700
sleep 3   # the first listing and the tree settle

strace -f -qq -o /dev/null -p "$pid" -P "$home/slow" \
    -e trace=statx,newfstatat -e inject=statx,newfstatat:delay_enter=1500000 &
sleep 1
"$gaps" "$pid" 25 >"$work/gaps" &
pinger=$!
sleep 1

step() { xdotool "$@"; sleep 0.7; }
# The file pane's rows: click the first, walk down to "slow" (the last) and back.
step mousemove 260 120 click 1
for _ in 1 2 3 4 5; do step key Down; done
step key Up
step key Down
# A repaint of every row: the window made narrower and wider again.
step windowsize "$win" 900 700
step windowsize "$win" 1000 700
# Get Info on the selected "slow", then closed.
step key ctrl+i
sleep 3
step key ctrl+w
wait "$pinger" || true
echo "trovex: $trovex"
cat "$work/gaps"
