# 32-bit Windows: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-i686.cmake
#                       -DTOLGAR_NATIVE_TOOL=<native build>/tolgar-tool ...
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOLGAR_MINGW_TRIPLE i686-w64-mingw32)
# Up to 4 GB of address space instead of 2 GB on 64-bit Windows, room for a
# larger hash table.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--large-address-aware")
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
