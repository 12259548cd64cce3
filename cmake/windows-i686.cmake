# 32-bit Windows: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-i686.cmake
#                       -DTOLGAR_NATIVE_TOOL=<native build>/tolgar-tool ...
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOLGAR_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
