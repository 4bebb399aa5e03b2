#!/usr/bin/env bash
# Whether a quit that comes while a start still waits for a disk keeps the saved windows. A run
# of Trovex, not slowed, under a virtual X server with a window manager and a home of its own,
# makes a window whose tabs show home and "slow" (the one selected), with "other" and "slow" on
# its shelf, and is quit by Ctrl+Q; a second run starts and quits at once, so that the saved place
# is the one the window manager gives a restored window. That settings document is the one
# before. Then, for each delay asked, the program starts under strace with every status read,
# open and listing of "slow" taking 1.5 s from its first instruction (a network mount whose
# server stopped answering),
#     strace -f -P $HOME/slow -e inject=statx,newfstatat,openat,getdents64,lstat,access,readlink:delay_enter=1500000 trovex
# its first window is waited for, and that many seconds after it shows Ctrl+Q is pressed (or
# SIGTERM sent); the program is given two minutes to end. PASS when the settings document then
# holds every window it held before, each at its place with its tabs and shelf links; FAIL
# otherwise, or when the program did not end. Prints per run when the window showed, how long
# the program took to end after the quit, the window's longest wait for a ping's answer
# (bench_window_gaps, every 50 ms) before and after the quit, when the document was written, and
# its window set; then a table of the runs. Exits 1 when a run failed.
#
#     scripts/measure-quit-during-start.sh [trovex binary] [bench_window_gaps binary]
#
# MEASURE_QUIT_DELAYS="0 1 5 10"  seconds between the window showing and the quit (default 5)
# MEASURE_QUIT_BY=key|term|both   Ctrl+Q (default), SIGTERM to the program, or each in turn
# MEASURE_WINDOWS=2               a second saved window, in front, on home (the first window
#                                 shown is then made active before Ctrl+Q)
# MEASURE_KEEP=DIR                keeps there: the document before, and per run the program's
#                                 output, strace's log (the time of each slowed call), each
#                                 version of the document as written, a timeline and screenshots
#
# Needs xvfb-run, openbox, xdotool, strace, ImageMagick's import and xmllint. A timed
# measurement: not a test. Each run takes about half a minute plus the delay plus the quit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/measure-common.sh
. "$root/scripts/measure-common.sh"
measure_binaries "$@"
delays=${MEASURE_QUIT_DELAYS:-5}
read -r -a delays <<<"${delays//,/ }"
for d in "${delays[@]}"; do
    [[ $d =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "measure-quit-during-start: a delay is seconds: $d" >&2; exit 2; }
done
case ${MEASURE_QUIT_BY:-key} in
key) ways=(key) ;;
term) ways=(term) ;;
both) ways=(key term) ;;
*) echo "measure-quit-during-start: MEASURE_QUIT_BY is key, term or both" >&2; exit 2 ;;
esac
saved_count=${MEASURE_WINDOWS:-1}
[[ $saved_count == [12] ]] || { echo "measure-quit-during-start: MEASURE_WINDOWS is 1 or 2" >&2; exit 2; }
measure_keep_and_display

end_limit_s=120   # how long the program is given to end after the quit
measure_begin

# --- the document before ------------------------------------------------------------------------
saved_steps() {
    place_window || return 1
    shelve other || return 1
    shelve slow || return 1
    x key ctrl+t   # a tab on home, selected
    sleep 1
    open_by_click slow || return 1
    if ((saved_count == 2)); then
        x key ctrl+n
        wait_for "windows_are 2" || return 1
        sleep 1
    fi
}
use_settings "$work/made"
before_doc=$work/before.xml
if ! saved_by_runs saved_steps "$work/made.log"; then
    echo "measure-quit-during-start: the runs that make the saved windows failed" >&2
    exit 1
fi
cp "$(settings_doc)" "$before_doc"
[[ -z $keep ]] || cp "$before_doc" "$keep/before.xml"
echo "saved windows before each start (front first):"
saved_windows "$before_doc" | sed 's/^/  /'
compared "$before_doc" >"$work/before.compared"
expected="tabs (2): home,slow; shelf links (2): other,slow"
if ! grep -qF "$expected" "$work/before.compared" || (($(wc -l <"$work/before.compared") != saved_count)); then
    echo "measure-quit-during-start: the saved windows are not those asked (one with $expected)" >&2
    exit 1
fi

# --- the runs -----------------------------------------------------------------------------------
# Each version of the settings document as written, copied into $1 as written-N.xml, with a line
# "MS N" (milliseconds since $2) in $1/written.
watch_document() {
    local dir=$1 t0=$2 doc seen now n=0
    doc=$(settings_doc)
    seen=$(stat -c '%i %s %y' "$doc" 2>/dev/null || true)
    while :; do
        now=$(stat -c '%i %s %y' "$doc" 2>/dev/null || true)
        if [[ $now != "$seen" ]]; then
            n=$((n + 1))
            echo "$(($(now_ms) - t0)) $n" >>"$dir/written"
            cp "$doc" "$dir/written-$n.xml" 2>/dev/null || true
            seen=$now
        fi
        sleep 0.05
    done
}
runs=0
failed=0
table=()
quit_run() {
    local delay=$1 way=$2 dir t0 load shown_ms quit_ms end_ms ended waited_before waited_after kept total
    local how="Ctrl+Q" doc timeline watcher ms version
    [[ $way == term ]] && how=SIGTERM
    runs=$((runs + 1))
    current="run $runs: $how $delay s after the window shows"
    echo
    echo "$current"
    dir=$work/run$runs
    use_settings "$dir"
    doc=$(settings_doc)
    cp "$before_doc" "$doc"
    timeline=$dir/timeline
    load=$(load_now)
    t0=$(now_ms)
    watch_document "$dir" "$t0" &
    watcher=$!
    start_slowed "$dir/log" "$dir/strace.log" || { kill "$watcher"; return 1; }
    echo "0 started (load $load)" >"$timeline"
    ended=yes
    if win=$(shown_window 120); then
        shown_ms=$(($(now_ms) - t0))
        echo "$shown_ms the first window shows" >>"$timeline"
        echo "  window shown after $(seconds "$shown_ms") (load $load)"
        shot " shown"
        pinger_start 600
        tell "begin before the quit"
        sleep "$(awk -v d="$delay" -v late=$(($(now_ms) - t0 - shown_ms)) \
            'BEGIN { s = d - late / 1000; print (s > 0 ? s : 0) }')"
        if [[ $way == key && $saved_count == 2 ]] &&
            [[ $(timeout 5 xdotool getactivewindow 2>/dev/null) != "$win" ]]; then
            timeout 5 xdotool windowactivate "$win" >/dev/null 2>&1 || true
        fi
        tell "begin after the quit"
        quit_ms=$(($(now_ms) - t0))
        if [[ $way == key ]]; then x key ctrl+q; else kill -TERM "$pid" 2>/dev/null || true; fi
        echo "$quit_ms $how" >>"$timeline"
        ended_within "$pid" 1 || { shot " 1 s after the quit" && ended_within "$pid" 4; } ||
            shot " 5 s after the quit"
        if ended_within "$pid" $((end_limit_s - 5)); then
            end_ms=$(($(now_ms) - t0))
            echo "$end_ms the program ended" >>"$timeline"
            echo "  the program ended $(seconds $((end_ms - quit_ms))) after the quit"
        else
            ended=no
            echo "  the program did not end within $end_limit_s s of the quit: ended by SIGKILL"
            echo "$(($(now_ms) - t0)) not ended: SIGKILL" >>"$timeline"
            kill_program
        fi
        tell "begin (ended)"
        pinger_end
        waited_before=$(waits_in "before the quit")
        waited_after=$(waits_in "after the quit")
        echo "  the window's longest wait for a ping's answer: $waited_before before the quit, $waited_after after it"
    else
        echo "  no window shown within 120 s: ended by SIGKILL"
        echo "$(($(now_ms) - t0)) no window: SIGKILL" >>"$timeline"
        ended=no
        quit_ms=0
        shown_ms=
        waited_after=
    fi
    kill_program
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true

    if [[ -s $dir/written ]]; then
        while read -r ms version; do
            echo "  the settings document written at $(seconds "$ms") ($(seconds $((ms - quit_ms))) after the quit)," \
                "$(xmllint --xpath 'count(//TrovexSet/TrovexWindow)' "$dir/written-$version.xml" 2>/dev/null ||
                    echo '?') windows"
            echo "$ms the settings document written (version $version)" >>"$timeline"
        done <"$dir/written"
    else
        echo "  the settings document was not written"
    fi
    sort -n -o "$timeline" "$timeline"
    echo "  window set now: $(saved_set_text "$doc")"
    saved_windows "$doc" | sed 's/^/    /'
    compared "$doc" >"$dir/after.compared"
    total=$(wc -l <"$work/before.compared")
    kept=$(LC_ALL=C comm -12 "$work/before.compared" "$dir/after.compared" | wc -l)
    local verdict=PASS
    if [[ $ended == no ]]; then
        verdict="FAIL (did not end)"
    elif ((kept < total)); then
        verdict=FAIL
    fi
    [[ $verdict == PASS ]] || failed=$((failed + 1))
    echo "  $verdict: $kept of $total saved windows kept as they were"
    table+=("$(printf '%-8s %6s %13s %15s   %-47s %7s   %s' "$how" "$delay s" \
        "${shown_ms:+$(seconds "$shown_ms")}" "$([[ $ended == yes ]] && seconds $((end_ms - quit_ms)) || echo no end)" \
        "${waited_after:--}" "$kept of $total" "$verdict")")
    if [[ -n $keep ]]; then
        local kept_dir=$keep/run$runs-$way-${delay}s
        rm -rf "$kept_dir"
        cp -a "$dir" "$kept_dir"
    fi
}

for way in "${ways[@]}"; do
    for d in "${delays[@]}"; do
        quit_run "$d" "$way" || { echo "  (the run could not start the program)" >&2; failed=$((failed + 1)); }
    done
done

echo
printf '%-8s %6s %13s %15s   %-47s %7s   %s\n' "quit by" "delay" "window shown" "end after quit" \
    "the window's longest wait after the quit" "kept" "saved set"
printf '%s\n' "${table[@]}"
echo "load at end: $(uptime)"
((failed == 0))
