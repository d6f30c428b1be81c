#!/usr/bin/env bash
# Times the real program against mtree (Debian's mtree-netbsd) on one generated tree, the two
# run in turn, and prints medians and ratios:
#   snapshot   driftscope /b:NAME                 vs  mtree -c -k type,size,time,mode
#   compare    driftscope /c:NAME /diffAsErrors   vs  mtree -f MANIFEST (after 1,000 files were
#              added, 1,000 removed and 1,000 modified; both counts are checked)
#   reports    /c:NAME with 50,000 differences: text, /html and /xls
#   catalogue  driftscope /b:0 of this machine
# Never run by CI. Usage: bench/folder_vs_mtree.sh [200k|1m] [runs] [program folder]
set -euo pipefail

size=${1:-200k}
runs=${2:-5}
bin=$(cd "${3:-$(dirname "$0")/../build-core}" && pwd)
program="$bin/driftscope"
reg="$bin/driftscope-reg"
command -v mtree >/dev/null || { echo "mtree is missing: apt-get install mtree-netbsd" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is missing: apt-get install time" >&2; exit 2; }
[ -x "$program" ] && [ -x "$reg" ] || { echo "build the program first ($program)" >&2; exit 2; }

case "$size" in
200k) top=40 middle=50 files=100 ;;
1m) top=100 middle=100 files=100 ;;
*) echo "size: 200k or 1m" >&2; exit 2 ;;
esac

work=$(mktemp -d /tmp/driftscope-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
home="$work/home"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime" LANG=C
mkdir -p "$home/runtime"
# The program keeps its log beside itself: a copy of its own keeps the build folder clean.
mkdir -p "$work/bin"
cp "$program" "$work/bin/driftscope"
program="$work/bin/driftscope"

python3 - "$tree" "$top" "$middle" "$files" <<'EOF'
import os, sys
root, top, middle, files = sys.argv[1], *map(int, sys.argv[2:])
for a in range(top):
    for b in range(middle):
        folder = os.path.join(root, "d%03d" % a, "e%03d" % b)
        os.makedirs(folder)
        for c in range(files):
            with open(os.path.join(folder, "f%03d.txt" % c), "w") as f:
                f.write("x" * (c % 7))
EOF
entries=$(find "$tree" -mindepth 1 | wc -l)
echo "tree: $entries entries below $tree"

"$reg" add 'HKEY_CURRENT_USER\Software\Driftscope\custom\Tree' /v type /t REG_DWORD /d 0 >/dev/null
"$reg" add 'HKEY_CURRENT_USER\Software\Driftscope\custom\Tree' /v folder /d "$tree" >/dev/null
"$reg" add 'HKEY_CURRENT_USER\Software\Driftscope\custom\Tree' /v subFolders /t REG_DWORD /d 1 >/dev/null
"$reg" add 'HKEY_CURRENT_USER\Software\Driftscope\custom\Tree' /v folderContent /t REG_DWORD /d 2 >/dev/null
"$reg" add 'HKEY_CURRENT_USER\Software\Driftscope\custom\Tree' /v startup /t REG_DWORD /d 0 >/dev/null
keys=type,size,time,mode

# One timed run: "seconds peakKiB" on stdout; the command's exit status must be one of $ok.
timed() {
    local ok=$1
    shift
    local status=0
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>&1 || status=$?
    if [[ " $ok " != *" $status "* ]]; then
        echo "unexpected exit $status from: $*" >&2
        tail -5 "$work/out" >&2
        exit 1
    fi
    tail -1 "$work/time"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs A and B in turn; prints medians of time and peak memory of both and their ratios.
duel() {
    local label=$1 okA=$2 okB=$3 a=$4 b=$5
    : >"$work/a"
    : >"$work/b"
    for ((i = 0; i < runs; i++)); do
        timed "$okA" sh -c "$a" >>"$work/a"
        timed "$okB" sh -c "$b" >>"$work/b"
    done
    local ta tb ma mb
    ta=$(cut -d' ' -f1 "$work/a" | median)
    tb=$(cut -d' ' -f1 "$work/b" | median)
    ma=$(cut -d' ' -f2 "$work/a" | median)
    mb=$(cut -d' ' -f2 "$work/b" | median)
    awk -v l="$label" -v ta="$ta" -v tb="$tb" -v ma="$ma" -v mb="$mb" 'BEGIN {
        printf "%-10s driftscope %6.2f s %6.0f MiB | mtree %6.2f s %6.0f MiB | time %.2fx  memory %.2fx\n",
            l, ta, ma / 1024, tb, mb / 1024, ta / tb, ma / mb }'
}

cd "$work"
# Snapshot: each run writes a new baseline; only the latest is compared later.
duel snapshot 0 0 "exec '$program' /b:Tree" "exec mtree -c -k $keys -p '$tree' > '$work/manifest'"

# Changes: 1,000 added, 1,000 removed, 1,000 modified (a byte more, a later date).
python3 - "$tree" <<'EOF'
import os, sys
root = sys.argv[1]
n = 0
for a in sorted(os.listdir(root)):
    for b in sorted(os.listdir(os.path.join(root, a))):
        folder = os.path.join(root, a, b)
        if n < 1000:
            open(os.path.join(folder, "new.txt"), "w").write("n")
            os.remove(os.path.join(folder, "f000.txt"))
            with open(os.path.join(folder, "f001.txt"), "a") as f:
                f.write("more")
        n += 1
EOF
# Folders that got a new file and lost one changed their dates too.
driftscope_expected=$((3000 + 1000))
found=0
"$program" /c:Tree /diffAsErrors >/dev/null 2>&1 || found=$?
report="$home/data/Driftscope/reports/TreeComparison.txt"
for part in "Items Added Since Baseline  (1000)" "Items Removed Since Baseline  (1000)" \
    "Items Modified Since Baseline  (2000)"; do
    grep -q "$part" "$report" || { echo "the report lacks: $part" >&2; exit 1; }
done
echo "compare: driftscope exit $found (255 caps $driftscope_expected); counts in the report checked"
mtree_changes=$(mtree -f "$work/manifest" -k $keys -p "$tree" 2>&1 | grep -c -E 'extra|missing|changed' || true)
echo "compare: mtree lines naming a change: $mtree_changes"
duel compare "255" "0 1 2" "exec '$program' /c:Tree /diffAsErrors" \
    "exec mtree -f '$work/manifest' -k $keys -p '$tree'"

# Reports of 50,000 differences: a fresh baseline, then 50,000 files removed.
"$program" /b:Tree >/dev/null 2>&1
python3 - "$tree" <<'EOF'
import os, sys
root = sys.argv[1]
gone = 0
for a in sorted(os.listdir(root)):
    for b in sorted(os.listdir(os.path.join(root, a))):
        for c in range(100):
            path = os.path.join(root, a, b, "f%03d.txt" % c)
            if gone < 50000 and os.path.exists(path):
                os.remove(path)
                gone += 1
EOF
for format in text /html /xls; do
    args=(/c:Tree)
    [ "$format" = text ] || args+=("$format")
    : >"$work/r"
    for ((i = 0; i < runs; i++)); do
        timed "0" "$program" "${args[@]}" >>"$work/r"
    done
    echo "$format $(cut -d' ' -f1 "$work/r" | median)" >>"$work/reports"
done
awk '{ t[$1] = $2 } END {
    printf "reports    50,000 differences: text %.2f s, HTML %.2f s (%.2fx), workbook %.2f s (%.2fx)\n",
        t["text"], t["/html"], t["/html"] / t["text"], t["/xls"], t["/xls"] / t["text"] }' "$work/reports"

# The whole catalogue of this machine, without the generated item (every item must succeed).
"$reg" delete 'HKEY_CURRENT_USER\Software\Driftscope\custom\Tree' >/dev/null
: >"$work/r"
for ((i = 0; i < runs; i++)); do
    timed "0" "$program" /b:0 >>"$work/r"
done
echo "catalogue  /b:0 $(cut -d' ' -f1 "$work/r" | median) s"
