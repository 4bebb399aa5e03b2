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
# Two rows come first, each from a run of its own with the folder slowed from the program's first
# instruction (strace -f -P $HOME/slow -e inject=statx,newfstatat,openat,getdents64,lstat,access,
# readlink:delay_enter=1500000 trovex) or once its window shows:
#   - a start restoring a saved window whose tab shows "slow": the time from the start to the
#     first window shown and answering a ping, against 2 s (strace alone costs some 0.6 s). The
#     saved window is the one an earlier run wrote, not slowed, after opening "slow" by a
#     double-click and quitting by Ctrl+Q.
#   - New Browser (Ctrl+N) with the start folder of new windows (Start_At_Loc 2, Default_Folder)
#     on "slow", the front window showing home: the front window's longest wait against 250 ms,
#     and when the new window shows. Default_Folder is the entry a run that quit in "slow" with
#     Start_At_Loc 0 (the last place) wrote.
# Each of them prints the load average when it began.
#
#     scripts/measure-slow-folder.sh [trovex binary] [bench_window_gaps binary]
#
# MEASURE_ROWS=start|actions   only the two start rows, or only the actions (default: both)
# MEASURE_SHOTS=DIR        keeps a screenshot after each action there (a menu's while it is open)
# MEASURE_STRACE_LOG=FILE  keeps strace's log with the call stack of every slowed call (-k)
# MEASURE_QUIET_MS=N       how long the window must answer within the goal before the next action
#                          (default 3200: a read on the window's thread that follows two slowed
#                          reads on a worker still counts for the action that asked for them)
#
# Needs xvfb-run, openbox, xdotool, strace, ImageMagick's import and xmllint. A timed
# measurement: not a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/measure-common.sh
. "$root/scripts/measure-common.sh"
measure_binaries "$@"
rows_asked=${MEASURE_ROWS:-all}
case $rows_asked in
start | actions | all) ;;
*) echo "measure-slow-folder: MEASURE_ROWS is start, actions or all" >&2; exit 2 ;;
esac
if [[ -z "${MEASURE_SLOW_IN_X:-}" ]]; then
    MEASURE_SLOW_IN_X=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$trovex" "$gaps"
fi

goal_ms=250
start_goal_ms=2000   # a start restoring a saved tab on slow: its first window shown
quiet_ms=${MEASURE_QUIET_MS:-3200}
limit_ms=30000   # the longest wait for an action's effect, and for the window to settle after it
[[ -n $shots ]] && mkdir -p "$shots"
measure_begin

menus=(File Edit View Go Favorites Tools Window Help)
strace_log=/dev/null
strace_k=()
if [[ -n "${MEASURE_STRACE_LOG:-}" ]]; then
    strace_log=$MEASURE_STRACE_LOG
    : >"$strace_log"
    strace_k=(-k -tt)
fi
calls=statx,newfstatat,openat,getdents64
slow_down() {
    strace -f -qq -A "${strace_k[@]}" -o "$strace_log" -p "$pid" -P "$slow" \
        -e trace="$calls" -e inject="$calls:delay_enter=$slow_us" &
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
# Waits until the window has answered within the goal for quiet_ms (at most $1, default
# limit_ms). False when the window did not settle.
settle() { settle_for "$quiet_ms" "${1:-$limit_ms}"; }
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
    x mousemove 70 "$add_to_shelf_y" click 1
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

# --- the start rows: each its own run of the program ---------------------------------------
no_steps() { :; }
open_slow_steps() { place_window && open_by_click slow; }
row() { rows+=("$(printf '%-52s %14s   %s' "$@")"); }
start_rows() {
    local slow_doc home_doc doc t0 mapped asked answered load verdict
    # What runs not slowed wrote: a window whose tab shows slow, with slow as the start folder of
    # new windows (the last place, Start_At_Loc 0, when it quit); a window on home.
    use_settings "$work/made-slow"
    set_entry "$(settings_doc)" Start_At_Loc '<integer>0</integer>'
    saved_by_run open_slow_steps "$work/log" || true
    slow_doc=$(settings_doc)
    if [[ ! -s $slow_doc || $(saved_windows "$slow_doc") != *"tabs (1): slow;"* ]]; then
        echo "  (the run that opened slow saved no window on it)" >&2
        return 1
    fi
    use_settings "$work/made-home"
    saved_by_run no_steps "$work/log" || { echo "  (the run on home saved no window)" >&2; return 1; }
    home_doc=$(settings_doc)

    # The saved window restored with slow slowed from the first instruction, its first showing
    # timed; the start rule is home's (the default), so only the saved tab names slow.
    current="start restoring a saved tab on slow (first window)"
    use_settings "$work/restore"
    doc=$(settings_doc)
    cp "$slow_doc" "$doc"
    set_entry "$doc" Start_At_Loc '<integer>1</integer>'
    load=$(load_now)
    t0=$(now_ms)
    start_slowed "$work/log" "${MEASURE_STRACE_LOG:+$MEASURE_STRACE_LOG.start}" || return 1
    if win=$(shown_window 90); then
        mapped=$(($(now_ms) - t0))
        shot
        # Shown is mapped and answering: the pings' first answer within the goal, held 300 ms.
        pinger_start 600
        tell "begin $current"
        asked=$(now_ms)
        if settle_for 300 60000; then
            answered=$((asked + settled_ms - 300 - t0))
            ((answered > mapped)) || answered=$mapped
            verdict=met
            ((answered > start_goal_ms)) && verdict=missed
            row "$current" "$answered ms" "$verdict (goal <= $start_goal_ms ms; mapped after $mapped ms; load $load)"
        else
            row "$current" ">= $(($(now_ms) - t0)) ms" "missed (mapped after $mapped ms, then never answering; load $load)"
        fi
        pinger_end
    else
        row "$current" ">= $(($(now_ms) - t0)) ms" "missed (no window shown; load $load)"
    fi
    kill_program

    # New Browser in a window on home, the start folder of new windows (Start_At_Loc 2,
    # Default_Folder as the quit in slow wrote it) slowed.
    current="New Browser (Ctrl+N), start folder slow"
    use_settings "$work/new-browser"
    doc=$(settings_doc)
    cp "$home_doc" "$doc"
    set_entry "$doc" Start_At_Loc '<integer>2</integer>'
    set_entry "$doc" Default_Folder "$(entry_value "$slow_doc" Default_Folder)"
    start_plain "$work/log"
    win=$(shown_window 30) || { echo "  ($current: no window)" >&2; kill_program; return 1; }
    place_window || true
    load=$(load_now)
    calls=$start_calls slow_down
    pinger_start 600
    tell "begin (before New Browser)"
    settle_for 1000 10000 || true
    tell "begin $current"
    t0=$(now_ms)
    x key ctrl+n
    if limit_ms=60000 wait_for "windows_are 2"; then
        note_in[$current]="new window after $(($(now_ms) - t0)) ms; load $load"
    else
        note_in[$current]="no new window within 60 s; load $load"
    fi
    shot
    sleep 0.5
    settle || true
    tell "begin (after New Browser)"   # a ping sent as the pings end is no wait of the command
    pinger_end
    add_rows "New Browser"
    let_go
    kill_program
}

# --- the actions, in one run of the program -----------------------------------------------------
run_actions() {
    use_settings "$work/actions"
    start_plain "$work/log"
    win=$(shown_window 30) || { echo "no window"; exit 1; }
    x windowmove "$win" 0 0 windowsize "$win" 1000 700
    sleep 3   # the first listing and the tree settle
    slow_down
    pinger_start 7200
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
    pinger_end
    add_rows ""
    [[ ${pinged[-1]:-} == action$'\t'* ]] || whole=${pinged[-1]:-}
}

# The rows of the actions the pinger told of whose names begin with $1, for the table.
declare -A note_in=()
add_rows() {
    local line name longest unanswered oldest lost shown verdict
    for line in "${pinged[@]}"; do
        [[ $line == action$'\t'* ]] || continue
        IFS=$'\t' read -r _ name longest _ unanswered oldest lost <<<"$line"
        [[ $name == "$1"* ]] || continue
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
        [[ -n ${note_in[$name]:-} ]] && verdict+=" (${note_in[$name]})"
        row "$name" "$shown" "$verdict"
    done
}

rows=()
whole=
pinged=()
if [[ $rows_asked != actions ]]; then
    start_rows || echo "  (the start rows could not all be measured)" >&2
fi
[[ $rows_asked == start ]] || run_actions

echo
printf '%-52s %14s   %s\n' "action" "longest wait" "goal <= $goal_ms ms"
printf '%s\n' "${rows[@]}"
if [[ $rows_asked != start ]]; then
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
fi
echo "load at end: $(uptime)"
