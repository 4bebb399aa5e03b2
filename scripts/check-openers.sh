#!/usr/bin/env bash
# The browser reaches the tool windows through the openers of BrowserHost only: no static
# setter or global seam for them may come back under src/. Prints each one found and fails.
# fw::SetURLOpener is the framework's way to the desktop's URL handler, no tool window.
set -euo pipefail
cd "$(dirname "$0")/.."

found=$(grep -rnoE 'Set[A-Za-z]*Opener|SetSearchTaskFactory|SetFilterDrawerCloser' src \
            --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inc' \
        | grep -v ':SetURLOpener$' || true)
if [[ -n "$found" ]]; then
    printf '%s\n' "$found"
    echo "the tool windows are reached through BrowserHost's openers, not through a setter"
    exit 1
fi
