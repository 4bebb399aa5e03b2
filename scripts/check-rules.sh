#!/usr/bin/env bash
# The house rules a grep can check, beside the layer check: settings are read through the
# typed keys of src/prefs/PreferenceKeys.h, never by a spelled key; folders are listed through
# our byte-path code, never through Qt (which skips names that are not valid UTF-8); view
# modes are named by the constants of src/fileview/model/FileColumns.h, never by number;
# renames and file syncs happen only in src/platform/fw/fsys, whose RenameNoReplace never
# replaces and whose ReplaceFileAtomically replaces a file whole or not at all.
# Prints file:line and the rule of each breach and fails; bench/ and tests/ are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

bad=0
sources=(--include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inc')

# rule message, extended regex, then the folders to search and any folders to leave out
check() {
    local message=$1 pattern=$2
    shift 2
    local where=() skip=()
    while (($#)); do
        if [[ $1 == !* ]]; then skip+=(-e "^${1#!}/"); else where+=("$1"); fi
        shift
    done
    local hits
    hits=$(grep -rnE "$pattern" "${where[@]}" "${sources[@]}" 2>/dev/null || true)
    if ((${#skip[@]})) && [[ -n $hits ]]; then hits=$(grep -v "${skip[@]}" <<<"$hits" || true); fi
    [[ -z $hits ]] && return 0
    while IFS= read -r hit; do
        printf '%s: %s\n' "${hit%%:*}:$(cut -d: -f2 <<<"$hit")" "$message"
        bad=$((bad + 1))
    done <<<"$hits"
}

check 'a settings key spelled out: read it through PreferenceKeys' \
    'Preferences::[A-Za-z]*Value[[:space:]]*\([[:space:]]*"' src '!src/prefs'
check 'a folder listed through Qt: list it with the platform'"'"'s byte-path reads' \
    '\b(QDirIterator|entryList|entryInfoList)\b' src
check 'a view mode by number: use the constants of fileview/model/FileColumns.h' \
    '(\b[Vv]iew\b(\(\))?[[:space:]]*[!=]=[[:space:]]*[0-9]|\bSetView[[:space:]]*\([[:space:]]*[0-9])' \
    src '!src/platform'
check 'a view mode by number: use the constants of fileview/model/FileColumns.h' \
    '\b(mode_?|Mode\(\))[[:space:]]*[!=]=[[:space:]]*[0-9]' src/fileview
check 'a rename or sync of its own: use fw::fsys::RenameNoReplace or fw::fsys::ReplaceFileAtomically' \
    '\b(renameat2?|fsync|QSaveFile)\b|(^|[^A-Za-z0-9_])rename[[:space:]]*\(' src '!src/platform/fw/fsys'

if ((bad)); then
    printf '%d place(s) break the house rules\n' "$bad"
    exit 1
fi
