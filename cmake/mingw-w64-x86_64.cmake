# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 GCC.
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         [-DHARVOLA_WINDOWS_DEPS_PREFIX=<build>/windows/deps/prefix]
#
# The posix-thread flavour of the compilers is used because only it provides
# std::thread, std::mutex and std::condition_variable. The C and C++ runtimes
# and winpthread are linked statically, so the executables load no DLL beyond
# those that ship with Windows.
#
# Libraries are looked up only in the dependency prefix that windows/deps.sh
# fills, and in the MinGW-w64 system root; pkg-config reads only the prefix.
# Executables run under Wine (windows/wine-run.sh), so ctest and
# gtest_discover_tests work on a Linux host.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HARVOLA_MINGW_TRIPLE x86_64-w64-mingw32)
set(HARVOLA_MINGW_SYSROOT /usr/${HARVOLA_MINGW_TRIPLE})

set(CMAKE_C_COMPILER   ${HARVOLA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HARVOLA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${HARVOLA_MINGW_TRIPLE}-windres)

# The dependency prefix: a -D value, else the environment, else the default
# build folder beside this file. The toolchain file is read again inside
# try_compile projects, which only see the variables listed below.
if(NOT HARVOLA_WINDOWS_DEPS_PREFIX)
  if(DEFINED ENV{HARVOLA_WINDOWS_DEPS_PREFIX})
    set(HARVOLA_WINDOWS_DEPS_PREFIX "$ENV{HARVOLA_WINDOWS_DEPS_PREFIX}")
  else()
    set(HARVOLA_WINDOWS_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/windows/deps/prefix")
  endif()
endif()
get_filename_component(HARVOLA_WINDOWS_DEPS_PREFIX "${HARVOLA_WINDOWS_DEPS_PREFIX}" ABSOLUTE)
set(HARVOLA_WINDOWS_DEPS_PREFIX "${HARVOLA_WINDOWS_DEPS_PREFIX}" CACHE PATH
    "Prefix holding the static Windows builds of TagLib, libmpg123, zlib and GoogleTest")

# Wine runs the cross-built programs; its prefix lives beside the dependency prefix.
if(NOT HARVOLA_WINEPREFIX)
  get_filename_component(HARVOLA_WINEPREFIX "${HARVOLA_WINDOWS_DEPS_PREFIX}/../../wineprefix" ABSOLUTE)
endif()
set(HARVOLA_WINEPREFIX "${HARVOLA_WINEPREFIX}" CACHE PATH "Wine prefix used to run Windows test programs")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HARVOLA_WINDOWS_DEPS_PREFIX HARVOLA_WINEPREFIX)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../windows/wine-run.sh;--prefix;${HARVOLA_WINEPREFIX}")

set(CMAKE_FIND_ROOT_PATH "${HARVOLA_WINDOWS_DEPS_PREFIX}" "${HARVOLA_MINGW_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config, told to read nothing but the prefix's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${HARVOLA_WINDOWS_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

set(_harvola_static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${_harvola_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_harvola_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_harvola_static_runtime}")
unset(_harvola_static_runtime)
