#!/usr/bin/env bash
# The layer check: every quoted #include under src/ points down the layer order, and a test
# folder includes only its own files and tests/support. Prints file:line and the arrow of
# each include that breaks it and fails; bench/ is not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

table=cmake/layers.txt

sources=(-name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.inc')
{
    grep -nvE '^[[:space:]]*(#|$)' "$table" | sed 's/^\([0-9]*\):/ORDER \1 /'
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
# The layer of a file under src/: the innermost layer of the table whose folder holds it;
# files directly in src/ belong to app, and a folder the table lacks answers its own name.
function layer(path,    p, best, l) {
    best = ""
    for (l in declared) if (index(path, "src/" l "/") == 1 && length(l) > length(best)) best = l
    if (best != "") return best
    split(path, p, "/")
    return index(substr(path, 5), "/") ? p[2] : "app"
}
# Whether `from` may include `to`: `to` is, or lies inside, a layer that `from` reaches
# through the table.
function allowed(from, to,    l) {
    for (l in declared) if ((from, l) in may && (to == l || index(to, l "/") == 1)) return 1
    return 0
}
# The file a quoted include names, searched as the compiler does: beside the including
# file, then in tests/ (test targets only), then in src/. Empty when it is none of ours.
function resolve(from, name,    c) {
    c = normalise(dirname(from) "/" name); if (c in known) return c
    if (from ~ /^tests\//) { c = normalise("tests/" name); if (c in known) return c }
    c = normalise("src/" name); if (c in known) return c
    return ""
}
# A layer has one line: a second one would be read over the first, and an edit of either could
# leave the order as it was.
$1 == "ORDER" {
    if ($3 in lineOf) {
        printf "cmake/layers.txt:%s: %s has a line already (line %s); a layer has one line\n", $2, $3, lineOf[$3]; bad++
    }
    lineOf[$3] = $2; declared[$3] = 1; for (i = 4; i <= NF; i++) may[$3, $i] = 1; next
}
$1 == "FILE" {
    # The table names the layers directly beneath each layer; what they may include, it may too.
    if (!closed) {
        closed = 1
        do {
            grew = 0
            for (pair in may) {
                split(pair, ab, SUBSEP)
                for (c in declared) if ((ab[2], c) in may && !((ab[1], c) in may)) { may[ab[1], c] = 1; grew = 1 }
            }
        } while (grew)
        for (l in declared) if ((l, l) in may) { printf "cmake/layers.txt: %s reaches itself: the order has a cycle\n", l; bad++ }
        for (pair in may) {
            split(pair, ab, SUBSEP)
            if (!(ab[2] in declared)) { printf "cmake/layers.txt: %s names %s, which has no line of its own\n", ab[1], ab[2]; bad++ }
        }
    }
    known[$2] = 1; next
}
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
        printf "%s:%s: %s is no layer of the order; add it to cmake/layers.txt\n", file, lineNo, from; bad++; next
    }
    if (from != to && !allowed(from, to)) {
        printf "%s:%s: includes \"%s\": %s -> %s runs against the layer order\n", file, lineNo, name, from, to; bad++
    }
}
END {
    if (bad) { printf "%d fault(s) against the layer order\n", bad; exit 1 }
}'
