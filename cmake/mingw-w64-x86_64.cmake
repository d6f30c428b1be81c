# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and std::mutex need). Programs link statically, so they run without the
# compiler's DLLs beside them (under Wine as on Windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DRIFTSCOPE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DRIFTSCOPE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRIFTSCOPE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DRIFTSCOPE_MINGW_TRIPLE}-windres)

# The dependency prefix (scripts/build-win32-deps.sh) comes first, then the mingw sysroot.
set(DRIFTSCOPE_WIN32_PREFIX "$ENV{DRIFTSCOPE_WIN32_PREFIX}" CACHE PATH
    "Prefix with the Windows builds of the dependencies")
# Compile checks see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DRIFTSCOPE_WIN32_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${DRIFTSCOPE_WIN32_PREFIX} /usr/${DRIFTSCOPE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the prefix's own .pc files, never the build machine's.
if(DRIFTSCOPE_WIN32_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} "${DRIFTSCOPE_WIN32_PREFIX}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Release builds at -O2: GCC 12 reports false -Wrestrict faults on string concatenation at -O3.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Release flags")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Release flags")
set(ZLIB_USE_STATIC_LIBS ON)
# Test programs and scripts run the .exe files through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "Runs Windows programs on this machine")
