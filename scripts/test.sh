#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs the tests. The core and the command line
# are built and tested without the GUI (which proves the core needs no Qt); then the full
# program with the GUI is built and the window's tests run on the offscreen platform; last
# the Windows program is cross-built and tested under Wine. Each stage prints its time.
set -euo pipefail
cd "$(dirname "$0")/.."

run_start=$(date +%s)
stage_start=$run_start
# Ends a stage: prints how long it took and how long the run has taken so far.
stage_done() {
    local now
    now=$(date +%s)
    echo "== $1: $((now - stage_start)) s (run so far: $((now - run_start)) s)"
    stage_start=$now
}

scripts/setup.sh
stage_done "Set-up"

jobs=${JOBS:-2}
scripts/check_layers.sh
cmake -S . -B build-core -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRIFTSCOPE_GUI=OFF -DDRIFTSCOPE_WERROR=ON -DDRIFTSCOPE_BENCH=OFF
cmake --build build-core -j "$jobs"
stage_done "Engine build"
ctest --test-dir build-core -j "$jobs" --output-on-failure
stage_done "Engine tests"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRIFTSCOPE_GUI=ON -DDRIFTSCOPE_WERROR=ON -DDRIFTSCOPE_TESTS=ON -DDRIFTSCOPE_FUZZ=OFF \
    -DDRIFTSCOPE_BENCH=OFF
# The engine's tests already ran above: only the program and the GUI tests are built here.
cmake --build build -j "$jobs" --target driftscope driftscope-reg driftscope-regedit driftscope_gui_tests
stage_done "Window build"
ctest --test-dir build -L gui -j "$jobs" --output-on-failure
stage_done "Window tests"

# Windows: the cross build and its tests under Wine, where this machine can install the
# mingw-w64 compilers and Wine; without them the Linux parts above are the whole run.
if scripts/setup-win32.sh; then
    stage_done "Windows set-up"
    JOBS="$jobs" scripts/build-win32.sh
    stage_done "Windows build"
    scripts/test-wine.sh
    stage_done "Wine tests"
else
    echo "Windows build skipped: the mingw-w64 compilers or Wine cannot be installed here"
fi
echo "== Whole run: $(($(date +%s) - run_start)) s"
