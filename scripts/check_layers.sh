#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer (or of a sibling folder on its
# own layer), when the engine includes an operating system header outside platform/, or when
# files include each other in a circle (a header and its source count as one file).
# Usage: scripts/check_layers.sh [source root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# Bottom to top; folders on one line share a layer and may not include each other.
layers='values
platform
model
base
icons compare
collectors reports
items
actions update
app
ui'

folders=()
for folder in $layers; do
    if [ -d "$folder" ]; then
        folders+=("$folder")
    fi
done
find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort |
    while read -r file; do
        { grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' "$file" || true; } |
            sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"].*/\1 \2 \3/' |
            while read -r line kind header; do
                echo "$file $line $kind $header"
            done
    done |
    awk -v layers="$layers" '
    BEGIN {
        n = split(layers, rows, "\n")
        for (i = 1; i <= n; i++) {
            m = split(rows[i], names, " ")
            for (j = 1; j <= m; j++) rank[names[j]] = i
        }
        # Headers of the operating system that only platform/ (and the window) may use.
        os = "^(windows|winreg|winbase|shlobj|shellapi|psapi|tlhelp32|mapi|unistd|dirent|fcntl|pwd|grp|dlfcn|spawn)\\.h$|^sys/"
        faults = 0
    }
    function unit(path) { sub(/\.(h|cpp)$/, "", path); return path }
    function top(path) { split(path, parts, "/"); return parts[1] }
    {
        file = $1; line = $2; kind = $3; header = $4
        from = top(file)
        if (kind == "<") {
            if (header ~ os && from != "platform" && from != "ui") {
                printf "%s:%s: operating system header <%s> outside platform/\n", file, line, header
                faults++
            }
            next
        }
        to = top(header)
        if (!(to in rank)) next
        if (to != from && rank[to] >= rank[from]) {
            printf "%s:%s: %s/ (layer %d) includes %s (layer %d of %s/)\n", file, line, from, rank[from], header, rank[to], to
            faults++
        }
        a = unit(file); b = unit(header)
        if (a != b && !((a, b) in edge)) {
            edge[a, b] = 1
            out[a] = out[a] " " b
            nodes[a] = 1; nodes[b] = 1
        }
    }
    function visit(node,    list, k, count, next_node) {
        state[node] = 1
        stack[++depth] = node
        count = split(out[node], list, " ")
        for (k = 1; k <= count; k++) {
            next_node = list[k]
            if (state[next_node] == 1) {
                path = next_node
                for (s = depth; s >= 1 && stack[s] != next_node; s--) path = stack[s] " -> " path
                printf "circle: %s -> %s\n", next_node, path
                faults++
            } else if (state[next_node] == 0) {
                visit(next_node)
            }
        }
        depth--
        state[node] = 2
    }
    END {
        depth = 0
        for (node in nodes) state[node] = 0
        for (node in nodes) if (state[node] == 0) visit(node)
        if (faults > 0) {
            printf "%d layer fault(s)\n", faults
            exit 1
        }
        print "layers: every include points down; no circles"
    }'
