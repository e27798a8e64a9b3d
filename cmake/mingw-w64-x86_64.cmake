# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads compilers, which
# give C++ threads and std::mutex). Libraries are looked up only in the compiler's own root, in
# TAVRINE_WINDOWS_DEPS (the prefix that scripts/build-windows-deps.sh fills) and in
# TAVRINE_WINDOWS_QT (Qt's, from scripts/build-windows-qt.sh), never among the build machine's
# own: `cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTAVRINE_WINDOWS_DEPS=<prefix>
# -DTAVRINE_WINDOWS_QT=<prefix> ...`.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVRINE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVRINE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVRINE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVRINE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVRINE_MINGW_PREFIX} ${TAVRINE_WINDOWS_DEPS} ${TAVRINE_WINDOWS_QT})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVRINE_WINDOWS_DEPS TAVRINE_WINDOWS_QT)
set(ENV{PKG_CONFIG_LIBDIR} "${TAVRINE_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libstdc++, libgcc, winpthread) is linked as DLLs, as Qt's DLLs link it:
# a program linking it statically would carry a second copy beside the one Qt loads. The DLLs go
# beside the programs (scripts/build-windows-qt.sh puts them in the Qt prefix's bin/).

# Programs built here run under Wine, for test discovery and for the tests themselves.
find_program(TAVRINE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TAVRINE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRINE_WINE})
endif()
