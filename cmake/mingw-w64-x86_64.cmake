# SPDX-License-Identifier: Apache-2.0
# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64) and
# runs the built programs under Wine (package wine64) wherever CMake or CTest runs them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELM_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix thread model of x86_64-w64-mingw32-g++: Debian's default alternative is the win32
# model, whose GCC 12 library has no std::mutex, and GoogleTest needs it.
set(CMAKE_C_COMPILER ${VELM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELM_MINGW_TRIPLET}-windres)

# Headers and libraries come from the mingw-w64 tree only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VELM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC runtime (libgcc, libstdc++, winpthread) goes into every module, so a host needs no
# mingw DLLs next to ours: the modules import only Windows' own DLLs and each other.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Debian keeps wine64 off PATH, in /usr/lib/wine.
find_program(VELM_WINE64 NAMES wine64 PATHS /usr/lib/wine)
if(VELM_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELM_WINE64})
endif()
