#!/usr/bin/env bash
# The format check: every C++ file under src/, tests/ and bench/ is as clang-format leaves it
# with the checkout's .clang-format. Formatters of other major versions break lines
# differently, so the check runs with the version the tree was formatted with and says so
# when that one is missing: a local run skips, a CI run (CI set) fails.
# `scripts/check-format.sh --fix` formats the files in place.
set -euo pipefail
cd "$(dirname "$0")/.."
want=14

tool=""
for candidate in "clang-format-$want" clang-format; do
    if command -v "$candidate" >/dev/null &&
        [[ $("$candidate" --version) =~ version[[:space:]]+$want\. ]]; then
        tool=$candidate
        break
    fi
done
if [[ -z $tool ]]; then
    # A skipped check passes; under CI (CI set) a missing formatter would let any format land.
    if [[ -n ${CI:-} ]]; then
        echo "format check failed: it needs clang-format $want (package clang-format-$want), which is missing" >&2
        exit 1
    fi
    echo "format check skipped: it needs clang-format $want (package clang-format-$want)"
    exit 0
fi

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
if [[ ${1:-} == --fix ]]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$tool" -i
    exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$tool" --dry-run --Werror 2>"$report"; then
    grep -E '^[^ ].*: error:' "$report" | cut -d: -f1,2 | sed 's/$/: not as clang-format leaves it/' | sort -u
    echo "run scripts/check-format.sh --fix"
    exit 1
fi
