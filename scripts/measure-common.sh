# What the measurements of the real program under a virtual X server share (sourced by
# measure-slow-folder.sh and measure-quit-during-start.sh): a home of its own holding the folder
# "slow", the program started at once or under strace with that folder slowed from its first
# instruction, its windows found and driven with xdotool, what the screen and the settings
# document show, and the window pinger (bench_window_gaps) on file descriptors 3 and 4.
#
# The sourcing script sets `root` (the checkout), and reads what these functions set (trovex,
# work, settled_ms, pinged, ...).
# shellcheck shell=bash disable=SC2034,SC2154

# Every status read, open and listing of "slow" (and its access and link checks) slowed from the
# program's first instruction, as by hand with
#     strace -f -P $HOME/slow -e inject=statx,newfstatat,...:delay_enter=1500000 trovex
start_calls=statx,newfstatat,openat,getdents64,lstat,access,readlink
slow_us=1500000

pid=          # the program's process
tracer=       # strace's process, while the folder is slowed
win=          # the program's window the actions aim at
current=      # the action under way, for messages and screenshot names
limit_ms=30000   # the longest wait for an action's effect
shots=${MEASURE_SHOTS:-}
shot_no=0

# A folder of its own for the run (`work`, removed at the end with every process the run
# started in the background), the home, and a window manager on the virtual display.
measure_begin() {
    trap '' PIPE
    work=$(mktemp -d)
    trap measure_end EXIT
    trap 'exit 143' TERM INT HUP
    make_home
    echo "trovex: $trovex"
    echo "load at start: $(uptime)"
    openbox >/dev/null 2>&1 &
    sleep 1
}
measure_end() {
    local p
    exec 3>&- 4<&- 2>/dev/null || true
    # A program still running (a step that failed) would keep strace, and so this wait, going.
    [[ -z $pid ]] || kill -KILL "$pid" 2>/dev/null || true
    for p in $(jobs -p); do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}

# The binaries measured, from the script's arguments (by default the build's), and the tools.
measure_binaries() {
    trovex=$(realpath "${1:-$root/build/bin/trovex}")
    gaps=$(realpath "${2:-$root/build/bin/bench_window_gaps}")
    local tool
    for tool in xvfb-run openbox xdotool strace import xmllint; do
        command -v "$tool" >/dev/null || { echo "$(basename "$0" .sh): $tool is needed" >&2; exit 1; }
    done
}

# The folder MEASURE_KEEP names, made (`keep` its full path, the screenshots kept there too),
# and the script run again under a virtual X server of its own unless it already is.
measure_keep_and_display() {
    keep=${MEASURE_KEEP:-}
    if [[ -n $keep ]]; then
        mkdir -p "$keep"
        keep=$(realpath "$keep")
        shots=${shots:-$keep/shots}
    fi
    if [[ -n $shots ]]; then mkdir -p "$shots"; fi
    if [[ -z "${MEASURE_IN_X:-}" ]]; then
        MEASURE_IN_X=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$trovex" "$gaps"
    fi
}

# A home holding "slow" (three files and a folder) beside three files and "other".
make_home() {
    home=$work/home
    slow=$home/slow
    mkdir -p "$slow/inner" "$home/other"
    local i
    for i in 1 2 3; do
        echo "$i" >"$slow/file$i"
        echo "$i" >"$home/file$i.txt"
    done
    export HOME=$home QT_QPA_PLATFORM=xcb
}
# Settings, data and runtime folders of their own for the next runs of the program, under $1.
use_settings() {
    mkdir -p "$1/config" "$1/data" "$1/runtime"
    chmod 700 "$1/runtime"
    export XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data XDG_RUNTIME_DIR=$1/runtime
}
settings_doc() { echo "$XDG_CONFIG_HOME/com.quenbrook.trovex.xml"; }

now_ms() {
    local us=${EPOCHREALTIME//[.,]/}
    echo $((us / 1000))
}
# A process that ended is a zombie until its parent waits for it.
running() { [[ -r /proc/$1/stat ]] && [[ $(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) != Z ]]; }
# Waits (at most $2 seconds) until the process $1 has ended; false when it has not.
ended_within() {
    local i
    for ((i = 0; i < $2 * 20; i++)); do
        running "$1" || return 0
        sleep 0.05
    done
    ! running "$1"
}

# The program started at once, its output added to $1.
start_plain() {
    "$trovex" >>"$1" 2>&1 &
    pid=$!
}
# The program started under strace with "slow" slowed from its first instruction, its output
# added to $1, strace's log (the time of each slowed call) in $2.
start_slowed() {
    strace -f -qq -tt -o "${2:-/dev/null}" -P "$slow" -e trace="$start_calls" \
        -e inject="$start_calls:delay_enter=$slow_us" "$trovex" >>"$1" 2>&1 &
    tracer=$!
    local i
    for ((i = 0; i < 100; i++)); do
        pid=$(pgrep -P "$tracer" | head -n 1 || true)
        [[ -n $pid ]] && return 0
        sleep 0.05
    done
    echo "strace started no program" >&2
    return 1
}
# The program's first window shown on the screen, waited for at most $1 seconds.
shown_window() {
    local i w
    for ((i = 0; i < $1 * 10; i++)); do
        w=$(timeout 5 xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
        [[ -n $w ]] && { echo "$w"; return 0; }
        running "$pid" || return 1
        sleep 0.1
    done
    return 1
}

x() { timeout 10 xdotool "$@" >/dev/null 2>&1 || true; }

# The window at (0, 0), 1000 x 700: the menu titles' centres along the top, the file pane's
# rows 20 pixels apart from y = 178, sorted by name (file1.txt, file2.txt, file3.txt, other, slow
# at first).
declare -A menu_x=([File]=19 [Edit]=56 [View]=96 [Go]=133 [Favorites]=184 [Tools]=240 [Window]=293 [Help]=345)
add_to_shelf_y=275   # File > Add To Shelf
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
shot() {
    [[ -n $shots ]] || return 0
    shot_no=$((shot_no + 1))
    timeout 10 import -window root "$shots/$(printf %02d "$shot_no")-${current//[^A-Za-z0-9.+-]/_}${1:-}.png" \
        2>/dev/null || true
}

# The row of `name` selected by a click, and File > Add To Shelf clicked once the menu shows.
shelve() {
    local row
    row=$(row_of "$1")
    x mousemove "$row_x" "$(row_y "$row")" click 1
    wait_for "row_marked $row" || return 1
    x mousemove "${menu_x[File]}" 8 click 1
    wait_for "windows_over 1" || return 1
    x mousemove 70 "$add_to_shelf_y" click 1
    wait_for "windows_are 1"
}
# The folder `name` of the home folder opened by a double-click on its row.
open_by_click() {
    local row
    row=$(row_of "$1")
    x mousemove "$row_x" "$(row_y "$row")" click --repeat 2 --delay 80 1
    wait_for "title_is $1"
}
# The window at (0, 0), 1000 x 700, once the home folder's rows show there.
place_window() {
    x windowmove "$win" 0 0 windowsize "$win" 1000 700
    wait_for "row_shown $(row_of slow)" || return 1
    sleep 1   # the tree settles
}
# One run of the program, not slowed, that does what the function named $1 does with its first
# window and is quit by Ctrl+Q; its output is added to $2. The settings document it wrote is
# then in $XDG_CONFIG_HOME. False when a step or the quit did not happen.
saved_by_run() {
    local steps=$1 log=$2
    current="making the saved windows"
    start_plain "$log"
    win=$(shown_window 30) || { echo "  ($current: no window)" >&2; kill_program; return 1; }
    "$steps" || { kill_program; return 1; }
    shot " before Ctrl+Q"
    x key ctrl+q
    if ! ended_within "$pid" 30; then
        echo "  ($current: the program did not quit)" >&2
        kill_program
        return 1
    fi
    wait "$pid" 2>/dev/null || true
    [[ -s $(settings_doc) ]]
}
# The settings document that two runs, not slowed, leave: one that does what the function named
# $1 does and is quit by Ctrl+Q, then one that starts and quits at once, so that each saved
# place is the one the window manager gives a restored window.
saved_by_runs() { saved_by_run "$1" "$2" && saved_by_run a_moment "$2"; }
a_moment() { sleep 3; }
# The program ends at once, without its quit (strace with it).
kill_program() {
    kill -KILL "$pid" 2>/dev/null || true
    if [[ -n $tracer ]]; then
        wait "$tracer" 2>/dev/null || true
        tracer=
    fi
    wait "$pid" 2>/dev/null || true
}
load_now() { cut -d' ' -f1 /proc/loadavg; }

# The saved browser windows of a settings document, one line each: place, tabs and shelf links
# (the last name of the folder each names), then size and selected tab, in the document's order
# (front first).
saved_windows() {
    local doc=$1 n i w
    n=$(xmllint --xpath 'count(//TrovexSet/TrovexWindow)' "$doc" 2>/dev/null || echo 0)
    for ((i = 1; i <= n; i++)); do
        w="//TrovexSet/TrovexWindow[$i]"
        printf 'left %s top %s; tabs (%s): %s; shelf links (%s): %s; width %s height %s selected tab %s\n' \
            "$(saved_value "$doc" "string($w/left)")" "$(saved_value "$doc" "string($w/top)")" \
            "$(saved_value "$doc" "count($w/Tabs/*)")" "$(saved_names "$doc" "$w/Tabs/*")" \
            "$(saved_value "$doc" "count($w/Links/*)")" "$(saved_names "$doc" "$w/Links/*")" \
            "$(saved_value "$doc" "string($w/width)")" "$(saved_value "$doc" "string($w/height)")" \
            "$(saved_value "$doc" "string($w/ActiveTab)")"
    done
}
saved_value() { xmllint --xpath "$2" "$1" 2>/dev/null || true; }
# The last name of the path each saved reference of the path expression holds ("?" when none).
saved_names() {
    local n i text name names=()
    n=$(xmllint --xpath "count($2)" "$1" 2>/dev/null || echo 0)
    for ((i = 1; i <= n; i++)); do
        text=$(xmllint --xpath "string(($2)[$i])" "$1" 2>/dev/null || true)
        name=$(printf '%s' "$text" | tr -d '\r\n ' | base64 -d 2>/dev/null | tr -c '[:print:]' '\n' |
            grep -m 1 -o '/.*' || true)
        name=${name##*/}
        names+=("${name:-?}")
    done
    local IFS=,
    echo "${names[*]:-none}"
}
# The windows as compared: place, tabs and shelf links.
compared() { saved_windows "$1" | sed 's/; width .*//' | LC_ALL=C sort; }
# The document's window set as written, shortened when long.
saved_set_text() {
    local text
    text=$(xmllint --xpath '//TrovexSet' "$1" 2>/dev/null || echo "(no window set)")
    ((${#text} <= 160)) || text="${text:0:160}... (${#text} characters)"
    echo "$text"
}
# Sets an entry of the settings document $1 to the value element $3 (as the program writes it),
# in place of the entry of that key if there is one.
set_entry() {
    local doc=$1 key=$2 value=$3 text=
    [[ -e $doc ]] && text=$(<"$doc")
    local item="<item><key>$key</key>$value</item>"
    if [[ $text == *"<item><key>$key</key>"* ]]; then
        local before=${text%%"<item><key>$key</key>"*} after=${text#*"<item><key>$key</key>"}
        after=${after#*</item>}
        text=$before$item$after
    elif [[ $text == *"<dictionary>"* ]]; then
        text=${text/"<dictionary>"/"<dictionary>$item"}
    else
        text="<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary>$item</dictionary></TransportableItem>"
    fi
    printf '%s\n' "$text" >"$doc"
}
# The value element of the entry `key` of the settings document $1, as the program wrote it.
entry_value() {
    xmllint --xpath "//dictionary/item[key='$2']/*[2]" "$1" 2>/dev/null
}

# The pinger of the program's window: commands on descriptor 3, answers on 4.
pingers=0
pinger_start() {
    pingers=$((pingers + 1))
    local to=$work/to-gaps$pingers from=$work/from-gaps$pingers
    mkfifo "$to" "$from"
    "$gaps" "$pid" "${1:-7200}" --actions <"$to" >"$from" 2>>"$work/gaps.err" &
    pinger=$!
    exec 3>"$to" 4<"$from"
}
tell() { echo "$*" >&3 2>/dev/null || true; }
# Waits until the window has answered within the goal for $1 ms (at most $2 ms); every wait is
# bounded, so a window or a pinger that went ends nothing but the wait. False when the window
# did not settle; `settled_ms` is how long the settling took.
settle_for() {
    local reply=''
    tell "settle $1 $2 ${goal_ms:-250}"
    read -r -t $(($2 / 1000 + 10)) reply <&4 || reply="no answer from the pinger"
    settled_ms=${reply##* }
    case $reply in
    settled*) return 0 ;;
    gone*) echo "  ($current: no window left)" >&2; return 0 ;;
    esac
    echo "  ($current: $reply)" >&2
    return 1
}
seconds() { awk -v ms="$1" 'BEGIN { printf "%.1f s", ms / 1000 }'; }
# The longest wait the pinger told for the action $1, with the pings never answered.
waits_in() {
    local line name longest unanswered oldest lost
    for line in "${pinged[@]}"; do
        [[ $line == action$'\t'* ]] || continue
        IFS=$'\t' read -r _ name longest _ unanswered oldest lost <<<"$line"
        [[ $name == "$1" ]] || continue
        if ((unanswered > 0)); then
            echo ">= $((oldest > longest ? oldest : longest)) ms ($unanswered never answered)"
        elif ((lost > 0)); then
            # Pings the window never answered before it went: one sent every 50 ms.
            echo "$longest ms, then $lost unanswered as it went (~$(seconds $((lost * 50))))"
        else
            echo "$longest ms"
        fi
        return
    done
    echo "none"
}
# Ends the pings; the pinger's lines (one an action, then the whole run's) are then in `pinged`.
pinger_end() {
    local line
    tell end
    exec 3>&-
    pinged=()
    while read -r -t 20 line <&4; do pinged+=("$line"); done
    exec 4<&-
    wait "$pinger" 2>/dev/null || true
}
