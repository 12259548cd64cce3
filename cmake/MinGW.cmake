# Cross-building for Windows from Debian with MinGW-w64, included by the
# per-target toolchain files, which set TOLGAR_MINGW_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first. The POSIX thread model gives std::thread and
# std::mutex; everything is linked statically so that the .exe needs no DLL
# beside it.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TOLGAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLGAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLGAR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOLGAR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static -static-libgcc -static-libstdc++")

# Test programs built here run under Wine. A 64-bit program goes straight to
# Wine's 64-bit loader: the `wine` command starts through the 32-bit one,
# which a host without 32-bit support refuses ("Exec format error").
if(NOT TOLGAR_WINE_LOADER)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    find_program(TOLGAR_WINE_LOADER NAMES wine64 PATHS /usr/lib/wine)
  else()
    find_program(TOLGAR_WINE_LOADER NAMES wine PATHS /usr/lib/wine)
  endif()
endif()
if(NOT TOLGAR_WINE_LOADER)
  set(TOLGAR_WINE_LOADER wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLGAR_WINE_LOADER})
