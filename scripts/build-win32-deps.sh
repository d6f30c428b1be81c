#!/usr/bin/env bash
# Builds the libraries Driftscope needs for Windows (expat, libjpeg-turbo, utf8proc,
# GoogleTest) from Debian's source packages with the mingw-w64 cross compiler, as static
# libraries, into a prefix kept between runs. zlib comes from Debian's mingw package.
# Nothing prebuilt is downloaded.
#
#   DRIFTSCOPE_WIN32_PREFIX  the prefix (default: ~/.cache/driftscope/win32-deps, below
#                            $XDG_CACHE_HOME when that is set)
#   JOBS                     parallel compile jobs (default 2)
#
# A prefix built by this same script from the same source versions is used as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
prefix="${DRIFTSCOPE_WIN32_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/driftscope/win32-deps}"
jobs="${JOBS:-2}"
sources=(expat libjpeg-turbo utf8proc googletest)

# The source version apt would fetch for each package.
versions=""
for s in "${sources[@]}"; do
    v=$(apt-cache showsrc "$s" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
    if [ -z "$v" ]; then
        echo "No source package $s: run scripts/setup-win32.sh first" >&2
        exit 1
    fi
    versions+="$s $v"$'\n'
done
# The contents of the script and the toolchain file, not their paths, so that checkouts in
# other folders share the prefix. Without its last line break, which reading the stamp back
# drops.
stamp="$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"$'\n'"${versions%$'\n'}"
if [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$stamp" ]; then
    echo "Windows dependencies up to date in $prefix"
    exit 0
fi

rm -rf "$prefix"
mkdir -p "$prefix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Fetches and unpacks a source package with Debian's patches; prints its folder. The newest
# version comes first; when a mirror lacks its files (a security update not mirrored yet),
# the next older one.
fetch() {
    local v
    for v in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
        rm -rf "${work:?}"/*
        if (cd "$work" && apt-get source -qq "$1=$v" >/dev/null 2>&1); then
            find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -1
            return 0
        fi
    done
    echo "apt-get source $1 failed" >&2
    return 1
}

# Configures, builds and installs one CMake project into the prefix; its output is shown
# only when a step fails.
build() {
    local src="$1"
    shift
    local log="$work/build.log"
    if ! {
        nice -n 5 cmake -S "$src" -B "$src/build-win32" -G Ninja -Wno-dev \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDRIFTSCOPE_WIN32_PREFIX="$prefix" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DBUILD_SHARED_LIBS=OFF "$@" &&
            nice -n 5 cmake --build "$src/build-win32" -j "$jobs" &&
            cmake --install "$src/build-win32"
    } >"$log" 2>&1; then
        tail -40 "$log" >&2
        return 1
    fi
}

echo "Building expat"
src=$(fetch expat)
# The project lives in the source package's expat/ folder. Debian's patches test
# "XML_DTD == 1", which the autotools build defines and the CMake one leaves empty.
sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$src/expat/expat_config.h.cmake"
build "$src/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF

echo "Building libjpeg-turbo"
src=$(fetch libjpeg-turbo)
build "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=OFF

echo "Building utf8proc"
src=$(fetch utf8proc)
build "$src" -DUTF8PROC_ENABLE_TESTING=OFF
# Its pkg-config file is written for the shared library; users of the static one must say
# so, or the header declares every function as imported from a DLL.
sed -i 's/-DUTF8PROC_EXPORTS/-DUTF8PROC_STATIC/' "$prefix/lib/pkgconfig/libutf8proc.pc"

echo "Building GoogleTest"
src=$(fetch googletest)
build "$src" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON

printf '%s' "$stamp" >"$prefix/.built"
echo "Windows dependencies built in $prefix"
