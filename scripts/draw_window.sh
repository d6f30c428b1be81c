#!/usr/bin/env bash
# Draws the main window under a virtual display (xvfb-run) on its general, System
# Information, custom folder and report views, the view menu, the row details window, the
# comparison run's selection wizard, the about box, the registry editor, the quarantine
# window, the custom item wizard, the custom items summary, the options dialog on its
# Themes tab and on its General tab after it refused a delimiter (with its warning),
# the message, progress, error, splash and
# log windows, the registry editor's multiple-string dialog and delete questions and the
# quarantine's delete question, into PNG files, with settings, baselines and
# logs of its own in a temporary folder. Usage: scripts/draw_window.sh [output folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/build/pictures}")"
build="${BUILD:-$root/build}"
mkdir -p "$out"
cmake --build "$build" --target window_pictures dialog_pictures driftscope-reg -j "${JOBS:-2}"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# A custom folder item watching a small folder of its own.
mkdir -p "$home/watched/conf.d"
for f in app.conf hosts.allow motd; do echo "$f" > "$home/watched/$f"; done
echo x > "$home/watched/conf.d/extra.conf"
key='HKEY_CURRENT_USER\Software\Driftscope\custom\Watched Folder'
"$build/driftscope-reg" add "$key" /v type /t REG_DWORD /d 0 >/dev/null
"$build/driftscope-reg" add "$key" /v folder /d "$home/watched" >/dev/null
"$build/driftscope-reg" add "$key" /v subFolders /t REG_DWORD /d 1 >/dev/null
# A registry item with a key of its own and an INI item, for the summary.
"$build/driftscope-reg" add 'HKEY_CURRENT_USER\Software\Vendor' /v Version /d 1.0 >/dev/null
key='HKEY_CURRENT_USER\Software\Driftscope\custom\Vendor Keys'
"$build/driftscope-reg" add "$key" /v type /t REG_DWORD /d 1 >/dev/null
"$build/driftscope-reg" add "$key" /v key /d 'HKEY_CURRENT_USER\Software\Vendor' >/dev/null
"$build/driftscope-reg" add "$key" /v values /t REG_DWORD /d 1 >/dev/null
printf '[General]\nTheme=Dark\n' > "$home/app.ini"
key='HKEY_CURRENT_USER\Software\Driftscope\custom\App Settings'
"$build/driftscope-reg" add "$key" /v type /t REG_DWORD /d 2 >/dev/null
"$build/driftscope-reg" add "$key" /v file /d "$home/app.ini" >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/window_pictures" "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/dialog_pictures" "$out"
