# 64-bit Windows: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64.cmake
#                       -DTOLGAR_NATIVE_TOOL=<native build>/tolgar-tool ...
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOLGAR_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
