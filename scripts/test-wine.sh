#!/usr/bin/env bash
# Runs the Windows build (scripts/build-win32.sh) under Wine on a fresh Wine machine: the
# unit tests that need no display, then the program end to end. The first run records
# baselines; the Wine machine is then changed (a Run value, a user environment variable, a
# file in a custom folder item, a hosts line), and a comparison run must report exactly
# those changes among the differences it counts in its exit code. Before them, .reg files that
# the registry store's Linux tool writes are imported with the system's own editor; with
# --reg-files only that check runs (it needs Wine and the Linux build, not the Windows one).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-win32}
program="$build/driftscope.exe"
tests="$build/tests/driftscope_tests.exe"
reg_tool=${REG_TOOL:-build/driftscope-reg}
only_reg_files=false
[ "${1:-}" = --reg-files ] && only_reg_files=true

work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The Unix side of Wine (its trash, its menus) stays in the scratch folder; no display. A test
# that points XDG_DATA_HOME at a Windows folder leaves Wine with the trash below HOME, which
# Wine uses only when it exists: without one, the recycle bin deletes for good.
export XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export HOME="$work/home"
mkdir -p "$HOME/.local/share/Trash/files" "$HOME/.local/share/Trash/info" \
    "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "Wine end-to-end: $*" >&2
    exit 1
}

# The .reg files the store's tool writes, in both forms, imported with `regedit /s` give back
# the strings the store holds: exactly as Wine's `reg export` writes them out again, and as
# `reg query` shows them (in the console's code page, 437). A string the old form's code page
# cannot hold is refused, never written in a form its readers take otherwise.
check_reg_files() {
    echo "Registry files under Wine"
    [ -x "$reg_tool" ] || fail "no $reg_tool: build the Linux tool first (or name it in REG_TOOL)"
    local store="$work/regfiles.db" key='HKEY_CURRENT_USER\Software\DriftscopeRegFiles'
    local -a names=(Plain Latin Quoted Path Windows Lines Expand Multi)
    local -A kinds=([Expand]=REG_EXPAND_SZ [Multi]=REG_MULTI_SZ)
    local -A texts=(
        [Plain]='plain text'
        [Latin]='Grüße, café £ ½ «ÿ»'
        [Quoted]='say "hi" \ back'
        [Path]='C:\Program Files\Driftscope\'
        [Windows]='€ 5 – “quoted” Œ'
        [Lines]=$'first\r\nsecond ü'
        [Expand]='%SystemRoot%\Grüße'
        [Multi]='eins\0zwei €'
    )
    local name
    for name in "${names[@]}"; do
        "$reg_tool" --store "$store" add "$key" /v "$name" /t "${kinds[$name]:-REG_SZ}" \
            /d "${texts[$name]}" >/dev/null
    done
    # The system lists values in its own order.
    "$reg_tool" --store "$store" query "$key" | LC_ALL=C sort >"$work/expected.txt"
    local form file got
    for form in version5 regedit4; do
        file="$work/$form.reg"
        if [ "$form" = regedit4 ]; then
            "$reg_tool" --store "$store" export "$key" "$file" /regedit4
        else
            "$reg_tool" --store "$store" export "$key" "$file"
        fi
        wine reg delete "$key" /f >/dev/null 2>&1 || true
        wine regedit /s "$(winepath -w "$file")"
        wine reg export "$key" "$(winepath -w "$work/back.reg")" /y >/dev/null
        rm -f "$work/back.db"
        "$reg_tool" --store "$work/back.db" import "$work/back.reg" >/dev/null
        "$reg_tool" --store "$work/back.db" query "$key" | LC_ALL=C sort >"$work/got.txt"
        diff -u "$work/expected.txt" "$work/got.txt" ||
            fail "$form: regedit imported other strings than the store holds"
        for name in Plain Latin Quoted Path Expand; do
            got=$(wine reg query "$key" /v "$name" | iconv -f CP437 -t UTF-8 | tr -d '\r' |
                sed -n "s/^    $name    REG_[A-Z_]*    //p")
            [ "$got" = "${texts[$name]}" ] ||
                fail "$form: reg query shows $name as '$got', not '${texts[$name]}'"
        done
    done
    "$reg_tool" --store "$store" add "$key" /v Snow /d '☃' >/dev/null
    if "$reg_tool" --store "$store" export "$key" "$work/snow.reg" /regedit4 2>"$work/said.txt"; then
        fail "a REGEDIT4 export took a string Windows-1252 cannot hold"
    fi
    grep -qF 'The value "Snow" of HKEY_CURRENT_USER\Software\DriftscopeRegFiles holds' \
        "$work/said.txt" || fail "the refused export does not say why: $(cat "$work/said.txt")"
    [ ! -e "$work/snow.reg" ] || fail "a refused export left a file"
    echo "Registry files under Wine: both forms give back the store's strings"
}

echo "Preparing a Wine machine"
wineboot -i >/dev/null 2>&1
wineserver -w

check_reg_files
if $only_reg_files; then
    exit 0
fi

echo "Unit tests under Wine"
wine "$tests" --gtest_brief=1

echo "End to end under Wine"
drive_c="$WINEPREFIX/drive_c"
mkdir -p "$drive_c/watched"
echo one >"$drive_c/watched/kept.txt"
key='HKCU\Software\Driftscope\custom\Watched'
wine reg add "$key" /v type /t REG_DWORD /d 0 /f >/dev/null
wine reg add "$key" /v folder /d 'C:\watched' /f >/dev/null
wine reg add "$key" /v folderContent /t REG_DWORD /d 2 /f >/dev/null
wine reg add "$key" /v subFolders /t REG_DWORD /d 0 /f >/dev/null
wine reg add "$key" /v startup /t REG_DWORD /d 0 /f >/dev/null

status=0
wine "$program" /b:0 || status=$?
[ "$status" -eq 0 ] || fail "/b:0 ended with $status"
data=$(find "$drive_c/users" -type d -path '*/AppData/Local/Driftscope' | head -1)
[ -n "$data" ] || fail "no Driftscope folder below the user's local application data"
baselines="$data/baselines"
for item in Processes Services Modules Run "Environment Variables" "Hosts File" Watched; do
    ls "$baselines/${item}_"*.xml >/dev/null 2>&1 || fail "no baseline of $item"
done
# Real Windows shapes: programs below C:\windows\system32, services with their states.
bs='&#092;'
grep -qi "location=\"C:${bs}windows${bs}system32${bs}\"" "$baselines"/Processes_*.xml ||
    fail "no process below C:\\windows\\system32"
grep -qi "file=\"C:${bs}windows${bs}system32${bs}kernel32.dll\"" "$baselines"/Modules_*.xml ||
    fail "no kernel32.dll module"
grep -q 'state="Running"' "$baselines"/Services_*.xml || fail "no running service"
grep -qi "imagePath=\"C:${bs}windows${bs}system32${bs}" "$baselines"/Services_*.xml ||
    fail "no service program below C:\\windows\\system32"

wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v DriftscopeProbe \
    /d 'C:\windows\notepad.exe' /f >/dev/null
wine reg add 'HKCU\Environment' /v DRIFTSCOPE_PROBE /d added /f >/dev/null
echo two >"$drive_c/watched/added.txt"
printf '10.1.2.3\tdriftscope-probe\r\n' >>"$drive_c/windows/system32/drivers/etc/hosts"
wineserver -w

status=0
wine "$program" /c:0 /diffAsErrors || status=$?
reports="$data/reports"

# The rows of one section ("Added", "Removed", "Modified") of a comparison report.
section() {
    tr -d '\r' <"$reports/$1Comparison.txt" |
        awk -v want="Items $2 Since Baseline" 'index($0, "Items ") == 1 { on = index($0, want) == 1 } on'
}
expect_added() {
    section "$1" Added | grep -qF "$2" || fail "$1: '$2' not reported as added"
}
expect_added Run DriftscopeProbe
expect_added "Environment Variables" DRIFTSCOPE_PROBE
expect_added "Hosts File" driftscope-probe
expect_added Watched added.txt
section Watched Added | grep -qF kept.txt && fail "Watched: an unchanged file reported as added"

# The exit code is the number of differences the reports list (no errors).
total=0
for report in "$reports"/*Comparison.txt; do
    for n in $(tr -d '\r' <"$report" | sed -n 's/^Items \(Added\|Removed\|Modified\) Since Baseline  (\([0-9]*\))$/\2/p'); do
        total=$((total + n))
    done
done
[ "$status" -eq "$total" ] || fail "exit code $status, the reports list $total differences"
[ "$total" -ge 4 ] || fail "only $total differences"
# A second comparison, after the Run value is gone again, replaces the report of the first.
wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v DriftscopeProbe /f >/dev/null
status=0
wine "$program" /c:Run /diffAsErrors || status=$?
[ "$status" -eq 0 ] || fail "a second comparison of Run ended with $status"
section Run Added | grep -qF DriftscopeProbe && fail "Run: the first report was not replaced"
echo "Wine end-to-end: $total differences reported and counted in the exit code"
