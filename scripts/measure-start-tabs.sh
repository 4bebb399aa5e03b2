#!/usr/bin/env bash
# What a start that still looks for a folder leaves the user: the tabs its window shows, how the
# tab keys answer, what a quit writes and how soon the windows go, and whether a quit pressed the
# moment the first window shows is carried out. Runs Trovex under a virtual X server with a
# window manager and a home of its own holding the folder "slow", started under strace with
# every status read, open and listing of "slow" taking 1.5 s from its first instruction (a
# network mount whose server stopped answering),
#     strace -f -P $HOME/slow -e inject=statx,newfstatat,openat,getdents64,lstat,access,readlink:delay_enter=1500000 trovex
# and driven with real keys and clicks (xdotool). The saved windows are what runs of the program,
# not slowed, wrote: one window with two tabs (home, then "slow", "slow" selected), and for the
# quits two windows, the front one that window, the back one on home.
#   - tabs: the one window restored slowed; the title (xdotool) and a screenshot as it shows,
#     the tabs the bar shows, then Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+W on the tab being looked
#     for, each timed to the title's change and by the longest wait for a ping's answer
#     (bench_window_gaps, every 50 ms); Ctrl+W must leave the window with one tab fewer. Then
#     Ctrl+Q (SIGTERM when no window is left to take it) and the document written (xmllint):
#     the window with its home tab alone.
#   - move: the same start; while the window says "being looked for", home by the path field
#     (typed, Return) in one run and by Go > Home (Alt+Home) in another, then Ctrl+Q: the
#     document must hold the tabs as the user left them (home, home, the second selected) and
#     the windows must leave the screen within 1 s of the key. The typed path must show in the
#     field 0.3 s after the last key, and Return must show home within 250 ms.
#   - quit: the two windows restored slowed, Ctrl+Q pressed the moment the first window shows:
#     in odd tries once the window manager gives a window of the program the focus, in even ones
#     once the first window shown is made the active one (as a click on it would). Per try the
#     window that had the key (front: the one whose tab is on "slow", back, or one with no title
#     yet), whether and when the windows went and the program ended, and whether the document
#     kept both windows. Meanwhile a file in the folder above home gets a line a second and a
#     folder there comes and goes (as temporary folders do), and strace counts the program's
#     calls on "slow".
#   - listing: the two windows restored slowed and left alone with that file being written; the
#     calls on "slow" by ten seconds, against the goal that no open or listing of it starts in
#     the second half of the run (it was read once and did not change). With every call on
#     "slow" taking 1.5 s the start finds it some 30 s in and the views read it then: the run
#     is long enough that its second half begins after that.
# Prints one line per row with PASS or FAIL against its goal (an answer within 250 ms; Ctrl+W
# leaves the window with one tab fewer; the document as the user left it; the windows gone
# within 1 s of the quit; every quit at once with both windows written), and the load average.
# A program that has not ended some time after its quit (MEASURE_WAIT_S) is killed, and the row
# says so. Exits 1 when a row failed.
#
#     scripts/measure-start-tabs.sh [trovex binary] [bench_window_gaps binary]
#
# MEASURE_PARTS="tabs move quit listing"  the parts run (default all, in that order)
# MEASURE_TRIES=10     the quits the moment the first window shows
# MEASURE_WAIT_S=30    how long a program is given to end after its quit before SIGKILL
# MEASURE_IDLE_S=120   how long the listing run leaves the program alone
# MEASURE_KEEP=DIR     keeps there the saved documents, per run the program's output, strace's log
#                      (the time of each slowed call), the document written, and screenshots
#
# Needs xvfb-run, openbox, xdotool, strace, ImageMagick's import and compare, and xmllint. A timed
# measurement: not a test. All parts take five to ten minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/measure-common.sh
. "$root/scripts/measure-common.sh"
measure_binaries "$@"
read -r -a parts <<<"${MEASURE_PARTS:-tabs move quit listing}"
for p in "${parts[@]}"; do
    [[ $p == @(tabs|move|quit|listing) ]] || { echo "measure-start-tabs: a part is tabs, move, quit or listing: $p" >&2; exit 2; }
done
tries=${MEASURE_TRIES:-10}
wait_s=${MEASURE_WAIT_S:-30}
idle_s=${MEASURE_IDLE_S:-120}
for n in "$tries" "$wait_s" "$idle_s"; do
    [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "measure-start-tabs: tries and seconds are whole numbers: $n" >&2; exit 2; }
done
measure_keep_and_display

goal_ms=250        # a key's answer
gone_goal_ms=1000  # the windows gone after a quit
measure_begin

rows=()
failed=0
# row PASS|FAIL NAME TEXT: one line of the table.
row() {
    [[ $1 == PASS ]] || failed=$((failed + 1))
    rows+=("$(printf '%-4s  %-44s %s' "$1" "$2" "$3")")
    echo "  $1  $2: $3"
}
verdict() { if eval "$1"; then echo PASS; else echo FAIL; fi; }
has_part() { [[ " ${parts[*]} " == *" $1 "* ]]; }

# --- what the windows show ----------------------------------------------------------------------
title_of() { timeout 5 xdotool getwindowname "$1" 2>/dev/null || true; }
# The tabs the window's bar shows, counted from the left: the bar under the toolbar (its text
# from y = 87 to 99 of the window) gives each tab 150 pixels, and a tab's place holds its name's
# dark text on the bar's light grey.
tabs_shown() {
    local i bar=$work/bar.png
    timeout 10 import -window "$1" -crop "1200x12+0+87" +repage "$bar" 2>/dev/null || { echo "?"; return; }
    for ((i = 0; i < 8; i++)); do
        convert "$bar" -crop "130x12+$((150 * i + 10))+0" -colorspace gray -format '%[fx:minima] %[fx:maxima]\n' \
            info: 2>/dev/null | awk '{ exit !($1 < 0.4 && $2 > 0.6) }' || break
    done
    echo "$i"
}

# The document's windows, one line each: the tabs by the last name of their folder, then the
# selected tab (the element named in ActiveTab, and its folder).
saved_tabs() {
    local doc=$1 n i w active name
    n=$(saved_value "$doc" 'count(//TrovexSet/TrovexWindow)')
    for ((i = 1; i <= ${n:-0}; i++)); do
        w="//TrovexSet/TrovexWindow[$i]"
        active=$(saved_value "$doc" "string($w/ActiveTab)")
        if [[ $active =~ ^[0-9]+$ ]]; then
            name="tab$active ($(saved_names "$doc" "$w/Tabs/tab$active"))"
        else
            name="${active:-none}"
        fi
        echo "tabs ($(saved_value "$doc" "count($w/Tabs/*)")): $(saved_names "$doc" "$w/Tabs/*"); selected $name"
    done
}
# The document $1 as one text: its windows' tabs, "|" between windows; "not written" when the
# program did not write it since the stamp $2.
document_text() {
    if [[ $(stamp "$1") == "$2" ]]; then
        echo "not written"
        return
    fi
    local text
    text=$(saved_tabs "$1" | paste -sd '|' | sed 's/|/ | /g')
    echo "${text:-no window}"
}
stamp() { stat -c '%i %s %y' "$1" 2>/dev/null || true; }

# Polls until the program has no window on the screen (at most $1 ms); `gone_ms` is how long that
# took, empty when they stayed.
windows_gone_within() {
    local t0 i
    t0=$(now_ms)
    gone_ms=
    while (($(now_ms) - t0 < $1)); do
        if ! running "$pid" || windows_are 0; then
            gone_ms=$(($(now_ms) - t0))
            return 0
        fi
        sleep 0.02
    done
    return 1
}
# Ctrl+Q, or SIGTERM when no window is left to take the key; then the windows' going and the
# program's end timed (`gone_ms`, `end_ms`), the program killed after wait_s. `quit_text` says how.
quit_timed() {
    local t0 how=Ctrl+Q
    [[ -z ${pinger:-} ]] || tell "begin the quit"
    t0=$(now_ms)
    if windows_are 0; then
        how="SIGTERM (no window left for Ctrl+Q)"
        kill -TERM "$pid" 2>/dev/null || true
    else
        x key ctrl+q
    fi
    windows_gone_within $((wait_s * 1000)) || true
    if ended_within "$pid" "$wait_s"; then
        end_ms=$(($(now_ms) - t0))
        quit_text="$how: windows gone after ${gone_ms:-?} ms, program ended after $(seconds "$end_ms")"
    else
        end_ms=
        quit_text="$how: windows ${gone_ms:+gone after $gone_ms ms}${gone_ms:-still shown}, program still running after $wait_s s: killed"
    fi
    if [[ -n ${pinger:-} ]]; then
        pinger_end
        pinger=
    fi
    kill_program
}

# One start, slowed, of the settings document $1 in the folder $2; `win` its first window shown,
# `shown_ms` when (since the start), `doc` and `doc_stamp` the document the program reads.
start_run() {
    use_settings "$2"
    doc=$(settings_doc)
    cp "$1" "$doc"
    doc_stamp=$(stamp "$doc")
    load=$(load_now)
    local t0
    t0=$(now_ms)
    start_slowed "$2/log" "$2/strace.log" || return 1
    win=$(shown_window 90) || { echo "  ($current: no window within 90 s)" >&2; kill_program; return 1; }
    shown_ms=$(($(now_ms) - t0))
}
keep_run() {
    [[ -z $keep ]] && return 0
    rm -rf "${keep:?}/$1"
    cp -a "$2" "$keep/$1"
}

# A key, timed to its effect (the condition $3 holding; at most 10 s: `answer_ms` empty when it
# did not) and by the pings sent meanwhile; `title_after` what the title then is.
key_timed() {
    local name=$1 key=$2 t0
    title_before=$(title_of "$win")
    tell "begin $name"
    t0=$(now_ms)
    x key "$key"
    answer_ms=
    while (($(now_ms) - t0 < 10000)); do
        if eval "$3"; then
            answer_ms=$(($(now_ms) - t0))
            break
        fi
        running "$pid" || break
        sleep 0.02
    done
    title_after=$(title_of "$win")
    settle_for 1000 15000 || true
}
# The title is no longer the one before the key, and matches the pattern $1.
title_moved_to() {
    local now
    now=$(title_of "$win")
    # shellcheck disable=SC2053 # the title matched against a pattern
    [[ $now != "$title_before" && $now == $1 ]]
}
# The longest wait of a ping sent during the action $1, in ms (one never answered counts with its
# age; none when no ping was sent).
longest_ms() { waits_in "$1" | grep -o '[0-9]\+' | head -n 1; }
# --- the saved windows --------------------------------------------------------------------------
one_window_steps() {
    place_window || return 1
    x key ctrl+t   # a tab on home, selected
    sleep 1
    open_by_click slow
}
two_window_steps() {
    one_window_steps || return 1
    x key ctrl+n
    wait_for "windows_are 2" || return 1
    sleep 1
    # The window with the tab on slow in front again.
    x windowactivate --sync "$win"
    sleep 1
}
saved_doc() {
    use_settings "$work/$1"
    saved_by_runs "$2" "$work/made.log" || { echo "measure-start-tabs: the runs that make the saved windows failed" >&2; exit 1; }
    cp "$(settings_doc)" "$work/$1.xml"
    [[ -z $keep ]] || cp "$work/$1.xml" "$keep/$1.xml"
}
one_doc=$work/one-window.xml
two_doc=$work/two-windows.xml
saved_tabs_one="tabs (2): home,slow; selected tab1 (slow)"
if has_part tabs || has_part move; then
    current="making the saved window"
    saved_doc one-window one_window_steps
    [[ $(saved_tabs "$one_doc") == "$saved_tabs_one" ]] || {
        echo "measure-start-tabs: the saved window is not the one asked: $(saved_tabs "$one_doc")" >&2
        exit 1
    }
    echo "saved window: $saved_tabs_one"
fi
if has_part quit || has_part listing; then
    current="making the two saved windows"
    saved_doc two-windows two_window_steps
    if [[ $(saved_tabs "$two_doc" | paste -sd '|') != "$saved_tabs_one|tabs (1): home; selected"* ]]; then
        echo "measure-start-tabs: the saved windows are not those asked: $(saved_tabs "$two_doc" | paste -sd '|')" >&2
        exit 1
    fi
    echo "saved windows (front first): $(saved_tabs "$two_doc" | paste -sd '|' | sed 's/|/ | /g')"
    # The windows are told apart by their width (the saved height leaves out the menu bar).
    front_width=$(saved_value "$two_doc" 'string(//TrovexSet/TrovexWindow[1]/width)')
    back_width=$(saved_value "$two_doc" 'string(//TrovexSet/TrovexWindow[2]/width)')
    [[ $front_width != "$back_width" ]] || echo "  (the two saved windows have one width: front and back are not told apart)" >&2
fi

# --- tabs: the window being looked for, its tab keys, the document after Ctrl+Q ---------------
declare -A answer_in=() title_in=() tabs_in=() load_in=()
# Each key: its name, what xdotool sends, the title it must leave, the effect waited for (the
# title changed to that, or no window left).
tab_keys=("Ctrl+Tab (to home)|ctrl+Tab|home|title_moved_to home"
    "Ctrl+Shift+Tab (back to slow)|ctrl+shift+Tab|slow*|title_moved_to 'slow*'"
    "Ctrl+W (on slow)|ctrl+w|home|windows_are 0 || title_moved_to home")
tabs_part() {
    local dir=$work/tabs title shown name waited windows_left
    current="tabs"
    echo
    echo "tabs: the saved window started slowed"
    start_run "$one_doc" "$dir" || { row FAIL "tabs: start" "no window"; return; }
    title=$(title_of "$win")
    shown=$(tabs_shown "$win")
    current="tabs: shown"
    shot
    row "$(verdict "[[ \$shown == 2 ]]")" "tabs: as the window shows" \
        "window after $(seconds "$shown_ms"), title \"$title\", tabs shown $shown of 2 (load $load)"
    pinger_start 600
    tell "begin (before the keys)"
    settle_for 300 20000 || true
    local entry key want effect
    for entry in "${tab_keys[@]}"; do
        IFS='|' read -r name key want effect <<<"$entry"
        current="tabs: $name"
        load_in[$name]=$(load_now)
        key_timed "$name" "$key" "$effect"
        answer_in[$name]=$answer_ms
        title_in[$name]=$title_after
        if windows_are 0; then tabs_in[$name]="0 (no window)"; else tabs_in[$name]=$(tabs_shown "$win"); fi
        shot
    done
    windows_left=$(windows)
    quit_timed
    for entry in "${tab_keys[@]}"; do
        IFS='|' read -r name key want effect <<<"$entry"
        waited=$(longest_ms "$name")
        answer_ms=${answer_in[$name]}
        title_after=${title_in[$name]}
        local pass="[[ -n \$answer_ms && \$answer_ms -le $goal_ms && \${waited:-0} -le $goal_ms && \$title_after == $want ]]"
        local said="effect after $answer_ms ms"
        [[ -n $answer_ms ]] || said="no effect within 10 s"
        said+=", title \"$title_after\""
        if [[ $name == Ctrl+W* ]]; then
            pass+=" && [[ \$windows_left == 1 && \${tabs_in[\$name]} == [01] ]]"
            said+=", windows left $windows_left"
        fi
        row "$(verdict "$pass")" "tabs: $name" \
            "$said, tabs shown ${tabs_in[$name]}; longest ping wait ${waited:-none} ms (load ${load_in[$name]})"
    done
    local written
    written=$(document_text "$doc" "$doc_stamp")
    row "$(verdict "[[ \$written == 'tabs (1): home; selected '* ]]")" "tabs: document after the quit" \
        "$written (wanted: the window with its home tab alone); $quit_text"
    keep_run tabs "$dir"
}

# --- move: home while the window says "being looked for", then Ctrl+Q ---------------------------
# The path field, in the window's own coordinates.
path_field_x=400
path_field_y=116
# The left part of the path field's text as the screen shows it, short of where the caret ends
# home's path, into $1.
field_crop() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$win")"
    timeout 10 import -window root -crop "120x14+$((X + 7))+$((Y + 90))" "$1" 2>/dev/null || true
}
# Home's path typed over the field's text, then Return. The field as it shows 0.3 s after the
# last key is compared with the field once home is shown (the same text): equal when every key
# was taken at once. Return is timed to the title's change.
move_by_path() {
    x mousemove --window "$win" "$path_field_x" "$path_field_y" click --repeat 3 --delay 60 1 -- 
    x key ctrl+a
    x type --delay 20 "$home"
    sleep 0.3
    field_crop "$work/typed.png"
    local t_ret ret_ms= differ
    t_ret=$(now_ms)
    x key Return
    if limit_ms=15000 wait_for "title_is home"; then ret_ms=$(($(now_ms) - t_ret)); fi
    sleep 1
    field_crop "$work/shown.png"
    differ=$(compare -metric AE "$work/typed.png" "$work/shown.png" null: 2>&1 || true)
    row "$(verdict "[[ \$differ == 0 ]]")" "move by the path field: the keys shown 0.3 s after the last" \
        "pixels that differ from the field once home is shown: $differ (load $(load_now))"
    row "$(verdict "[[ -n \$ret_ms && \$ret_ms -le $goal_ms ]]")" "move by the path field: Return" \
        "home shown ${ret_ms:-never} ms after Return (load $(load_now))"
}
move_by_key() { x key alt+Home; }
move_part() {
    local how=$1 steps=$2 dir=$work/move-${1//[^A-Za-z]/} title t0 moved_ms written
    current="move by $how"
    echo
    echo "move: the saved window started slowed, home by $how, Ctrl+Q"
    start_run "$one_doc" "$dir" || { row FAIL "move by $how: start" "no window"; return; }
    title=$(title_of "$win")
    shot " shown"
    pinger_start 600
    tell "begin the move"
    t0=$(now_ms)
    "$steps"
    moved_ms=
    if limit_ms=15000 wait_for "title_is home"; then moved_ms=$(($(now_ms) - t0)); fi
    shot " moved"
    local before_quit
    before_quit="title \"$title\" at the move, \"$(title_of "$win")\" after ${moved_ms:-15000} ms"
    quit_timed
    before_quit+=", longest ping wait $(longest_ms "the move") ms"
    written=$(document_text "$doc" "$doc_stamp")
    row "$(verdict "[[ \$written == 'tabs (2): home,home; selected tab1 (home)' ]]")" "move by $how: document" \
        "$written (wanted: tabs (2): home,home; selected tab1); $before_quit (load $load)"
    row "$(verdict "[[ -n \$gone_ms && \$gone_ms -le $gone_goal_ms ]]")" "move by $how: windows gone after Ctrl+Q" \
        "$quit_text"
    keep_run "move-${how//[^A-Za-z]/}" "$dir"
}

# --- quit: Ctrl+Q the moment the first window shows ---------------------------------------------
# A file in the folder above home that gets a line a second, as a log does, and a folder there
# made again each second, as temporary folders are.
writer=
write_above_home() {
    [[ -n $writer ]] && return
    (while :; do
        date >>"$work/app.log"
        mkdir -p "$work/tmp.passing"
        sleep 1
        rmdir "$work/tmp.passing" 2>/dev/null || true
    done) &
    writer=$!
}
# The calls strace saw on slow in its log $1: "N (openat A, getdents64 G, the others S)".
calls_on_slow() {
    local log=$1 all opens lists
    all=$(grep -v -c 'resumed>' "$log" 2>/dev/null || true)
    opens=$(grep -v 'resumed>' "$log" 2>/dev/null | grep -c ' openat(' || true)
    lists=$(grep -v 'resumed>' "$log" 2>/dev/null | grep -c ' getdents64(' || true)
    echo "${all:-0} (openat ${opens:-0}, getdents64 ${lists:-0}, the others $((${all:-0} - ${opens:-0} - ${lists:-0})))"
}
# Which window has the key: front or back (told by its width, as saved: both may say "home"),
# untitled (no title yet), or none of the program's.
which_window() {
    local w=$1 name owner size geometry WIDTH HEIGHT
    [[ -n $w ]] || { echo "none"; return; }
    owner=$(timeout 5 xdotool getwindowpid "$w" 2>/dev/null || true)
    name=$(title_of "$w")
    if [[ $owner != "$pid" ]]; then
        echo "not the program's (\"$name\")"
        return
    fi
    geometry=$(timeout 5 xdotool getwindowgeometry --shell "$w" 2>/dev/null || true)
    eval "$(grep -E '^(WIDTH|HEIGHT)=' <<<"$geometry")"
    size=${WIDTH:-?}x${HEIGHT:-?}
    if [[ -z $name ]]; then
        echo "untitled ($size)"
    elif [[ ${WIDTH:-} == "$front_width" ]]; then
        echo "front (\"$name\")"
    elif [[ ${WIDTH:-} == "$back_width" ]]; then
        echo "back (\"$name\")"
    else
        echo "\"$name\" ($size)"
    fi
}
quit_try() {
    local n=$1 dir t0 w focus had written kept total i
    dir=$work/try$n
    current="quit try $n"
    use_settings "$dir"
    doc=$(settings_doc)
    cp "$two_doc" "$doc"
    doc_stamp=$(stamp "$doc")
    load=$(load_now)
    t0=$(now_ms)
    start_slowed "$dir/log" "$dir/strace.log" || { row FAIL "quit at 0 s, try $n" "strace started no program"; return; }
    w=
    while (($(now_ms) - t0 < 90000)) && running "$pid"; do
        w=$(timeout 5 xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
        [[ -n $w ]] && break
        sleep 0.02
    done
    if [[ -z $w ]]; then
        kill_program
        row FAIL "quit at 0 s, try $n" "no window within 90 s"
        return
    fi
    shown_ms=$(($(now_ms) - t0))
    # A key sent before the window manager gives the program the focus goes to the window
    # manager's own window. Odd tries press the key the moment the focus is on a window of the
    # program, as the window manager gives it (the last window mapped); even tries make the first
    # window shown the active one at once, as a click on it would, and press the key then.
    local focus_ms how
    if ((n % 2)); then
        how="focus as given"
        for ((i = 0; i < 250; i++)); do
            [[ $(timeout 5 xdotool getwindowfocus -f getwindowpid 2>/dev/null) == "$pid" ]] && break
            running "$pid" || break
            sleep 0.02
        done
    else
        how="first window activated"
        timeout 10 xdotool windowactivate --sync "$w" >/dev/null 2>&1 || true
    fi
    focus_ms=$(($(now_ms) - t0 - shown_ms))
    # The window that has the keyboard's focus, where the key goes, told just before the key is
    # sent (some 20 ms): a window that quits has no title nor owner after it.
    focus=$(timeout 5 xdotool getwindowfocus -f 2>/dev/null || true)
    had=$(which_window "$focus")
    x key ctrl+q
    gone_ms=
    windows_gone_within $((wait_s * 1000)) || true
    end_ms=
    if ended_within "$pid" "$wait_s"; then end_ms=$(($(now_ms) - t0 - shown_ms)); fi
    local ran=$(($(now_ms) - t0 - shown_ms))
    kill_program
    written=$(document_text "$doc" "$doc_stamp")
    total=2
    kept=0
    [[ $written != "not written" ]] && kept=$(LC_ALL=C comm -12 <(compared "$two_doc") <(compared "$doc") | wc -l)
    row "$(verdict "[[ -n \$gone_ms && \$gone_ms -le $gone_goal_ms && -n \$end_ms && \$kept == 2 ]]")" \
        "quit at 0 s, try $n" \
        "window shown after $(seconds "$shown_ms"), $how $focus_ms ms later, key to $had; $(if [[ -n $end_ms ]]; then
            echo "quit: windows gone after ${gone_ms:-?} ms, ended after $(seconds "$end_ms")"
        else
            echo "did not quit: ${gone_ms:+windows gone after $gone_ms ms, }still running $wait_s s after the key: killed"
        fi); document: $written ($kept of $total windows kept); calls on slow over the run ($(seconds $((ran + shown_ms)))): $(calls_on_slow "$dir/strace.log") (load $load)"
    keep_run "quit-try$n" "$dir"
}

# --- listing: the calls on slow while the program is left alone ---------------------------------
listing_part() {
    local dir=$work/listing opens_late
    current="listing"
    echo
    echo "listing: the two windows started slowed, left alone $idle_s s, a file above home written and a folder there made and removed each second"
    start_run "$two_doc" "$dir" || { row FAIL "listing" "no window"; return; }
    sleep "$idle_s"
    local counts
    # strace's -tt stamps (HH:MM:SS.micro) as seconds since the first call it saw, each
    # beginning of a call on slow counted per ten seconds, the opens of the second half apart.
    counts=$(grep -v 'resumed>' "$dir/strace.log" | awk -v half="$idle_s" '
        { split($2, t, ":"); s = t[1] * 3600 + t[2] * 60 + t[3]
          if (NR == 1) first = s
          b = int((s - first) / 10); n[b]++; if (b > last) last = b
          if ($3 ~ /^(openat|getdents64)\(/ && s - first >= half / 2) late++ }
        END { for (i = 0; i <= last; i++) printf "%d ", n[i]; printf "| %d\n", late }')
    opens_late=${counts##*| }
    quit_timed
    row "$(verdict "[[ \${opens_late:-0} == 0 ]]")" "listing: calls on slow, left alone $idle_s s" \
        "$(calls_on_slow "$dir/strace.log") over the run; per 10 s: ${counts%% |*}; opens and listings of slow in the second half: ${opens_late:-0} (load $load; $quit_text)"
    keep_run listing "$dir"
}

echo "load at start: $(uptime)"
has_part tabs && tabs_part
if has_part move; then
    move_part "the path field" move_by_path
    move_part "Alt+Home" move_by_key
fi
if has_part quit || has_part listing; then write_above_home; fi
if has_part quit; then
    echo
    echo "quit: the two saved windows started slowed, Ctrl+Q the moment the first shows ($tries tries)"
    for ((try = 1; try <= tries; try++)); do quit_try "$try"; done
fi
has_part listing && listing_part
if [[ -n $writer ]]; then
    kill "$writer" 2>/dev/null || true
    wait "$writer" 2>/dev/null || true
fi
echo
printf '%s\n' "${rows[@]}"
echo "load at end: $(uptime)"
((failed == 0))
