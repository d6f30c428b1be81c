#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs the tests. The core and the command line
# are built and tested without the GUI (which proves the core needs no Qt); then the full
# program with the GUI is built and the window's tests run on the offscreen platform; last
# the Windows program is cross-built and tested under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=${JOBS:-2}
scripts/check_layers.sh
cmake -S . -B build-core -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRIFTSCOPE_GUI=OFF -DDRIFTSCOPE_WERROR=ON -DDRIFTSCOPE_BENCH=OFF
cmake --build build-core -j "$jobs"
ctest --test-dir build-core -j "$jobs" --output-on-failure

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDRIFTSCOPE_GUI=ON -DDRIFTSCOPE_WERROR=ON -DDRIFTSCOPE_TESTS=ON -DDRIFTSCOPE_FUZZ=OFF \
    -DDRIFTSCOPE_BENCH=OFF
# The engine's tests already ran above: only the program and the GUI tests are built here.
cmake --build build -j "$jobs" --target driftscope driftscope-reg driftscope-regedit driftscope_gui_tests
ctest --test-dir build -L gui -j "$jobs" --output-on-failure

# Windows: the cross build and its tests under Wine, where this machine can install the
# mingw-w64 compilers and Wine; without them the Linux parts above are the whole run.
if scripts/setup-win32.sh; then
    start=$(date +%s)
    JOBS="$jobs" scripts/build-win32.sh
    scripts/test-wine.sh
    echo "Windows build and Wine tests: $(($(date +%s) - start)) s"
else
    echo "Windows build skipped: the mingw-w64 compilers or Wine cannot be installed here"
fi
