#!/usr/bin/env bash
# How long Trovex's window goes without answering, action by action, while every status read,
# open and listing of one folder takes 1.5 s (as on a network mount whose server stopped
# answering). Starts the program under a virtual X server with a window manager and a home of
# its own that holds the folder "slow", slows that folder's reads with strace, then with real
# keys and clicks walks the file pane's rows onto "slow", redraws them, asks Get Info, opens
# "slow" by a double-click, opens every menu by a click (with "slow" shown, then selected, and
# among the recent folders), goes up, copies, adds "slow" to the shelf, drags a file over and
# onto its row, pastes into it, moves it to the Trash, makes it again from outside and renames
# it with F2. Meanwhile bench_window_gaps pings the window every 50 ms.
#
# Each action lasts until its effect shows (a title, a window, a highlighted row, a file on the
# disk; at most 30 s) and the window has then answered within the goal for a while (at most 30
# s more); a ping's wait counts for the action during which it was sent, however late it is
# answered. A window still frozen then is let go (the folder answers at once until the window
# answers, then is slowed again), so one freeze cannot swallow the actions after it. Prints one
# line per action with its longest wait against the goal (250 ms), what the actions did to the
# disk, and the load average at the start and the end.
#
#     scripts/measure-slow-folder.sh [trovex binary] [bench_window_gaps binary]
#
# MEASURE_SHOTS=DIR        keeps a screenshot after each action there (a menu's while it is open)
# MEASURE_STRACE_LOG=FILE  keeps strace's log with the call stack of every slowed call (-k)
# MEASURE_QUIET_MS=N       how long the window must answer within the goal before the next action
#                          (default 3200: a read on the window's thread that follows two slowed
#                          reads on a worker still counts for the action that asked for them)
#
# Needs xvfb-run, openbox, xdotool, strace and ImageMagick's import. A timed measurement: not a
# test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
trovex=$(realpath "${1:-$root/build/bin/trovex}")
gaps=$(realpath "${2:-$root/build/bin/bench_window_gaps}")
for tool in xvfb-run openbox xdotool strace import; do
    command -v "$tool" >/dev/null || { echo "measure-slow-folder: $tool is needed" >&2; exit 1; }
done
if [[ -z "${MEASURE_SLOW_IN_X:-}" ]]; then
    MEASURE_SLOW_IN_X=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$trovex" "$gaps"
fi

goal_ms=250
quiet_ms=${MEASURE_QUIET_MS:-3200}
limit_ms=30000   # the longest wait for an action's effect, and for the window to settle after it
shots=${MEASURE_SHOTS:-}
[[ -n $shots ]] && mkdir -p "$shots"
trap '' PIPE

work=$(mktemp -d)
cleanup() {
    local p
    exec 3>&- 4<&- 2>/dev/null || true
    for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
home=$work/home
slow=$home/slow
mkdir -p "$slow/inner" "$home/other" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
for i in 1 2 3; do
    echo "$i" >"$slow/file$i"
    echo "$i" >"$home/file$i.txt"
done
export HOME=$home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb
echo "trovex: $trovex"
echo "load at start: $(uptime)"

openbox >/dev/null 2>&1 &
sleep 1
"$trovex" >"$work/log" 2>&1 &
pid=$!
win=
for _ in $(seq 100); do
    win=$(timeout 5 xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [[ -n $win ]] && break
    sleep 0.2
done
[[ -n $win ]] || { echo "no window"; exit 1; }
x() { timeout 10 xdotool "$@" >/dev/null 2>&1 || true; }
x windowmove "$win" 0 0 windowsize "$win" 1000 700
sleep 3   # the first listing and the tree settle

# The window at (0, 0), 1000 x 700: the menu titles' centres along the top, the file pane's
# rows 20 pixels apart from y = 178, sorted by name (file1.txt, file2.txt, file3.txt, other, slow
# at first).
declare -A menu_x=([File]=19 [Edit]=56 [View]=96 [Go]=133 [Favorites]=184 [Tools]=240 [Window]=293 [Help]=345)
menus=(File Edit View Go Favorites Tools Window Help)
row_y() { echo $((178 + 20 * $1)); }
row_x=300
# The row of a name of the home folder as the pane sorts it, from what the disk holds now: an
# action that did not do what it should (a paste that landed at home) moves the later rows.
row_of() {
    local i=0 name
    while IFS= read -r name; do
        [[ $name == "$1" ]] && { echo "$i"; return; }
        i=$((i + 1))
    done < <(find "$home" -mindepth 1 -maxdepth 1 ! -name '.*' -printf '%f\n' | LC_ALL=C sort -f)
    echo 99
}

strace_log=/dev/null
strace_k=()
if [[ -n "${MEASURE_STRACE_LOG:-}" ]]; then
    strace_log=$MEASURE_STRACE_LOG
    : >"$strace_log"
    strace_k=(-k -tt)
fi
calls=statx,newfstatat,openat,getdents64
tracer=
slow_down() {
    strace -f -qq -A "${strace_k[@]}" -o "$strace_log" -p "$pid" -P "$slow" \
        -e trace=$calls -e inject=$calls:delay_enter=1500000 &
    tracer=$!
    sleep 1
}
# The folder answers at once again (strace lets the program go).
let_go() {
    [[ -n $tracer ]] || return 0
    kill "$tracer" 2>/dev/null || true
    wait "$tracer" 2>/dev/null || true
    tracer=
}
slow_down

mkfifo "$work/to-gaps" "$work/from-gaps"
"$gaps" "$pid" 7200 --actions <"$work/to-gaps" >"$work/from-gaps" 2>"$work/gaps.err" &
exec 3>"$work/to-gaps" 4<"$work/from-gaps"

tell() { echo "$*" >&3 2>/dev/null || true; }
# Waits until the window has answered within the goal for quiet_ms (at most `limit`, default
# limit_ms); every wait is bounded, so a window or a pinger that went ends nothing but the wait.
# False when the window did not settle.
settle() {
    local reply='' limit=${1:-$limit_ms}
    tell "settle $quiet_ms $limit $goal_ms"
    read -r -t $((limit / 1000 + 10)) reply <&4 || reply="no answer from the pinger"
    case $reply in
    settled*) return 0 ;;
    gone*) echo "  ($current: no window left)" >&2; return 0 ;;
    esac
    echo "  ($current: $reply)" >&2
    return 1
}
# A window still frozen when an action's time is up would freeze every later action too: the
# folder answers at once until the window settles, then is slowed again. What the window waited
# meanwhile counts for the action that froze it.
declare -A let_go_in=()
unfreeze() {
    echo "  ($current: slowing let go until the window answers)" >&2
    let_go_in[$current]=1
    let_go
    settle 60000 || true
    kill -0 "$pid" 2>/dev/null && slow_down
}

# What the screen and the disk show, for waiting until an action has had its effect.
windows() { { timeout 5 xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true; } | wc -l; }
windows_are() { [[ $(windows) -eq $1 ]]; }
windows_over() { [[ $(windows) -gt $1 ]]; }
title_is() { [[ $(timeout 5 xdotool getwindowname "$win" 2>/dev/null) == "$1" ]]; }
# A selected or drop-target row is drawn dark (the highlight); the others white or light blue.
row_marked() {
    local px
    px=$(timeout 5 import -window root -crop "1x1+440+$(row_y "$1")" -depth 8 txt:- 2>/dev/null | tail -n 1 |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1)
    [[ -n $px ]] && ((16#${px:1:2} < 170))
}
# The row's name cell holds text.
row_shown() {
    local min
    min=$(timeout 5 import -window root -crop "75x10+255+$(($(row_y "$1") - 5))" -colorspace gray \
        -format '%[fx:minima]' info: 2>/dev/null || echo 1)
    awk -v m="$min" 'BEGIN { exit !(m < 0.4) }'
}
# The shelf holds a link: its hint, drawn across the middle while it is empty, has gone.
shelf_has_link() {
    local min
    min=$(timeout 5 import -window root -crop 200x10+400+132 -colorspace gray -format '%[fx:minima]' info: \
        2>/dev/null || echo 0)
    awk -v m="$min" 'BEGIN { exit !(m > 0.6) }'
}
# Waits (bounded) until the condition holds; says so when it never does.
wait_for() {
    local i
    for ((i = 0; i < limit_ms / 200; i++)); do
        eval "$1" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    echo "  ($current: never saw: $1)" >&2
    return 1
}
shot_no=0
current=
shot() {
    [[ -n $shots ]] || return 0
    shot_no=$((shot_no + 1))
    timeout 10 import -window root "$shots/$(printf %02d "$shot_no")-${current//[^A-Za-z0-9.+-]/_}${1:-}.png" \
        2>/dev/null || true
}
# [effect=CONDITION] act NAME XDOTOOL-ARGS...: one measured action; "--" separates xdotool
# calls. The action lasts until CONDITION holds (its effect shows) and the window has answered
# promptly for quiet_ms after it.
act() {
    current=$1
    shift
    tell "begin $current"
    local args=()
    for a in "$@" --; do
        if [[ $a == -- ]]; then
            ((${#args[@]})) && x "${args[@]}"
            args=()
        else
            args+=("$a")
        fi
    done
    [[ -z ${effect:-} ]] || wait_for "$effect" || true
    sleep 0.5
    settle || unfreeze
    shot
}
# An action that cannot be done, as what it needs did not happen: named, not measured.
skip() {
    current=$1
    tell "begin $1 (not done: $2)"
    echo "  ($1: not done: $2)" >&2
}
# Each menu opened by a click on its title, seen open, and closed by Escape.
open_menus() {
    local m
    for m in "${menus[@]}"; do
        current="menu $m by click ($1)"
        tell "begin $current"
        x mousemove "${menu_x[$m]}" 8 click 1
        wait_for "windows_over 1" && shot " open"
        x key Escape
        wait_for "windows_are 1" || { x key Escape; wait_for "windows_are 1"; } || true
        sleep 0.5
        settle || unfreeze
    done
}
# File > Add To Shelf, its item clicked once the menu shows.
add_to_shelf() {
    current="Add To Shelf (File menu)"
    tell "begin $current"
    x mousemove "${menu_x[File]}" 8 click 1
    wait_for "windows_over 1" || true
    x mousemove 70 275 click 1
    wait_for shelf_has_link || true
    sleep 0.5
    settle || unfreeze
    shot
}
get_info() {
    effect="windows_are 2" act "Get Info (Ctrl+I), $1" key ctrl+i
    if windows_are 2; then
        effect="windows_are 1" act "close Get Info (Ctrl+W), $1" key ctrl+w
    else
        skip "close Get Info (Ctrl+W), $1" "no Get Info window"
    fi
}
# A drag with the button held: down on the row, moved in steps over the rows onto `to`.
drag_over() {
    local from=$1 to=$2
    local y args=(mousemove "$row_x" "$(row_y "$from")" mousedown 1)
    for ((y = $(row_y "$from") + 4; y < $(row_y "$to"); y += 6)); do
        args+=(-- mousemove "$row_x" "$y" -- sleep 0.05)
    done
    args+=(-- mousemove "$row_x" "$(row_y "$to")" -- sleep 0.3)
    effect="row_marked $to" act "drag file2.txt over the slow row (held)" "${args[@]}"
}

# The steps that bring the pane where an action needs it; each is measured too.
select_slow() {
    local row
    row=$(row_of slow)
    row_marked "$row" && return
    effect="row_marked $row" act "select slow (click${1:+, $1})" mousemove "$row_x" "$(row_y "$row")" click 1
}
open_slow() {
    local row
    row=$(row_of slow)
    effect="title_is slow" act "$1" mousemove "$row_x" "$(row_y "$row")" click --repeat 2 --delay 80 1
    title_is slow || effect="title_is slow" act "$1, tried again" mousemove "$row_x" "$(row_y "$row")" \
        click --repeat 2 --delay 80 1
}
go_up() {
    if title_is slow; then
        effect="title_is home" act "$1" key alt+Up
    else
        skip "$1" "slow is not shown"
    fi
}

settle || true   # the pinger has found the window

# The file pane's rows: the first clicked, the selection walked down onto "slow" and back.
effect="row_marked 4" act "select rows (click, Down x5, Up, Down)" mousemove "$row_x" "$(row_y 0)" click 1 \
    -- sleep 0.3 -- key Down -- sleep 0.3 -- key Down -- sleep 0.3 -- key Down -- sleep 0.3 -- key Down \
    -- sleep 0.3 -- key Down -- sleep 0.3 -- key Up -- sleep 0.3 -- key Down
select_slow "the keys missed it"
# A repaint of every row: the window made narrower and wider again.
act "repaint every row (resize)" windowsize "$win" 900 700 -- windowsize "$win" 1000 700
get_info "slow never opened"
open_slow "open slow (double-click)"
open_menus "slow shown, recent"
go_up "Go Up (Alt+Up)"
select_slow ""
open_menus "slow selected, recent"
act "Ctrl+C on slow" key ctrl+c
get_info "slow recent"
add_to_shelf
act "repaint with slow on the shelf (resize)" windowsize "$win" 900 700 -- windowsize "$win" 1000 700
effect="row_marked 0" act "select file1.txt (click)" mousemove "$row_x" "$(row_y 0)" click 1
act "Ctrl+C on file1.txt" key ctrl+c
drag_over "$(row_of file2.txt)" "$(row_of slow)"
# The move looks at the file and at slow on workers, some twenty slowed reads: its effect may
# take a minute while the window answers; the pane shows slow (opened by the held drag) until then.
limit_ms=90000 effect="[[ -e $slow/file2.txt ]]" act "drop file2.txt onto slow (release)" mouseup 1
open_slow "open slow again (double-click)"
if title_is slow; then
    effect="[[ -e $slow/file1.txt ]]" act "Ctrl+V into slow" key ctrl+v
    go_up "Go Up again (Alt+Up)"
else
    skip "Ctrl+V into slow" "slow is not shown"
fi
select_slow "again"
if row_marked "$(row_of slow)"; then
    effect="[[ ! -e $slow ]]" act "Trash key (Delete) on slow" key Delete
else
    skip "Trash key (Delete) on slow" "slow is not selected"
fi
if [[ ! -e $slow ]]; then
    mkdir -p "$slow"
    echo 4 >"$slow/file4"
    effect="row_shown $(row_of slow)" act "slow made again by another program" sleep 0.1
fi
select_slow "to rename it"
act "rename slow: open the field (F2)" key F2
act "rename slow: type the new name" type --delay 60 renamed
effect="[[ -e $home/renamed ]]" act "rename slow: commit (Return)" key Return
effect="windows_are 0" act "close the window (Ctrl+W)" key ctrl+w
let_go

tell end
exec 3>&-
echo
printf '%-52s %14s   %s\n' "action" "longest wait" "goal <= $goal_ms ms"
whole=
while read -r -t 20 line <&4; do
    if [[ $line == action$'\t'* ]]; then
        IFS=$'\t' read -r _ name longest _ unanswered oldest lost <<<"$line"
        shown="$longest ms"
        verdict=met
        if ((unanswered > 0)); then
            ((oldest > longest)) && longest=$oldest
            shown=">= $longest ms"
            verdict="missed ($unanswered never answered)"
        fi
        ((longest > goal_ms)) && [[ $verdict == met ]] && verdict=missed
        ((lost > 0)) && verdict+=" ($lost sent to a window that went)"
        [[ -n ${let_go_in[$name]:-} ]] && verdict+=" (slowing let go to go on)"
        printf '%-52s %14s   %s\n' "$name" "$shown" "$verdict"
    else
        whole=$line
    fi
done
exec 4<&-
echo "whole run: ${whole:-the pinger printed nothing: $(cat "$work/gaps.err" 2>/dev/null)}"

# What the actions did, as the disk shows it.
trashed=$XDG_DATA_HOME/Trash/files/slow
where() {
    local p
    for p in "$@"; do [[ -e $p ]] && { echo "yes (${p#"$work"/})"; return; }; done
    echo NO
}
echo "effects: file2.txt dropped into slow: $(where "$trashed/file2.txt" "$slow/file2.txt" "$home/renamed/file2.txt");" \
    "file1.txt pasted into slow: $(where "$trashed/file1.txt" "$slow/file1.txt" "$home/renamed/file1.txt");" \
    "slow in the Trash: $(where "$trashed"); slow renamed: $(where "$home/renamed")"
echo "load at end: $(uptime)"
