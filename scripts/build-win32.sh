#!/usr/bin/env bash
# Cross-builds the command-line program (driftscope.exe) and the test program for 64-bit
# Windows in build-win32/, after installing the cross compiler and Wine and building the
# dependencies (scripts/build-win32-deps.sh, cached). The desktop window needs Qt for
# Windows and is not part of this build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-win32.sh
export DRIFTSCOPE_WIN32_PREFIX="${DRIFTSCOPE_WIN32_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/driftscope/win32-deps}"
scripts/build-win32-deps.sh

jobs=${JOBS:-2}
cmake -S . -B build-win32 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DDRIFTSCOPE_WIN32_PREFIX="$DRIFTSCOPE_WIN32_PREFIX" \
    -DDRIFTSCOPE_GUI=OFF -DDRIFTSCOPE_BENCH=OFF -DDRIFTSCOPE_FUZZ=OFF -DDRIFTSCOPE_WERROR=ON
nice -n 5 cmake --build build-win32 -j "$jobs" --target driftscope driftscope_tests
