#!/usr/bin/env bash
# The layer check: every quoted #include under src/ points down the layer order, and a test
# folder includes only its own files and tests/support. Prints file:line and the arrow of
# each include that breaks it and fails; bench/ is not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

# A layer, then the layers it may include besides itself. Folders still to come are listed
# so that they meet the order from their first file; files directly in src/ are the app's.
# cf stands on core (the exception trail); core does not include cf.
order='
app                     browser fileview bars info prefswindow tools extras controls prefs fs cf core strings PLATFORM
browser                 fileview bars info prefswindow tools extras controls prefs fs cf core strings PLATFORM
fileview                controls prefs fs cf core strings PLATFORM
bars                    controls prefs fs cf core strings PLATFORM
info                    controls prefs fs cf core strings PLATFORM
prefswindow             controls prefs fs cf core strings PLATFORM
tools                   fileview controls prefs fs cf core strings PLATFORM
extras                  fileview controls prefs fs cf core strings PLATFORM
controls                prefs fs cf core strings PLATFORM
prefs                   fs cf core strings PLATFORM
fs                      cf core strings PLATFORM
cf                      core strings PLATFORM
core                    strings PLATFORM
strings                 PLATFORM
platform/pluginkit      platform/carbon platform/corefoundation platform/fw
platform/carbon         platform/corefoundation platform/fw
platform/corefoundation platform/fw
platform/finder         platform/fw
platform/fw
'
platform='platform/pluginkit platform/carbon platform/corefoundation platform/finder platform/fw'
order=${order//PLATFORM/$platform}

sources=(-name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inc')
{
    printf '%s\n' "$order" | sed 's/^/ORDER /'
    find src tests -type f \( "${sources[@]}" \) | sed 's/^/FILE /'
    grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' src tests \
        --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inc' | sed 's/^/INCLUDE /' || true
} | awk '
function normalise(path,    n, parts, out, i, k) {
    n = split(path, parts, "/"); k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == ".." && k > 0 && out[k] != "..") { k--; continue }
        out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
    return path
}
function dirname(path) { sub(/\/[^\/]*$/, "", path); return path }
function layer(path,    p) {
    split(path, p, "/")
    if (p[2] == "platform") return "platform/" p[3]
    return index(substr(path, 5), "/") ? p[2] : "app"
}
# The file a quoted include names, searched as the compiler does: beside the including
# file, then in tests/ (test targets only), then in src/. Empty when it is none of ours.
function resolve(from, name,    c) {
    c = normalise(dirname(from) "/" name); if (c in known) return c
    if (from ~ /^tests\//) { c = normalise("tests/" name); if (c in known) return c }
    c = normalise("src/" name); if (c in known) return c
    return ""
}
$1 == "ORDER" && NF >= 2 { declared[$2] = 1; for (i = 3; i <= NF; i++) may[$2, $i] = 1; next }
$1 == "FILE" { known[$2] = 1; next }
$1 == "INCLUDE" {
    line = substr($0, 9)
    split(line, f, ":"); file = f[1]; lineNo = f[2]
    name = line; sub(/^[^"]*"/, "", name); sub(/".*$/, "", name)
    target = resolve(file, name)
    if (target == "") next
    if (file ~ /^tests\//) {
        split(file, a, "/"); split(target, b, "/")
        own = (index(substr(file, 7), "/") ? a[2] : "")
        if (b[1] != "tests" || own == "") next
        theirs = (index(substr(target, 7), "/") ? b[2] : "")
        if (theirs != own && theirs != "support") {
            printf "%s:%s: includes \"%s\": tests/%s -> tests/%s (a test folder includes only its own files and tests/support)\n", file, lineNo, name, own, theirs
            bad++
        }
        next
    }
    from = layer(file)
    if (target !~ /^src\//) {
        printf "%s:%s: includes \"%s\": %s -> %s (outside src/)\n", file, lineNo, name, from, target; bad++; next
    }
    to = layer(target)
    if (!(from in declared)) {
        printf "%s:%s: %s is no layer of the order; add it to scripts/check-layers.sh\n", file, lineNo, from; bad++; next
    }
    if (from != to && !((from, to) in may)) {
        printf "%s:%s: includes \"%s\": %s -> %s runs against the layer order\n", file, lineNo, name, from, to; bad++
    }
}
END {
    if (bad) { printf "%d include(s) break the layer order\n", bad; exit 1 }
}'
