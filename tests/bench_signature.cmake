# The engine's signature: the node total of `tolgar-tool bench`. A change of
# generation, making moves, search or table that is meant to keep every node
# must keep this total; one that changes it records the new total here.
# Run as: cmake -DTOOL=<tolgar-tool> -DHASH=<MB or default> [-DSTYLE=modern] -DEXPECTED=<nodes> -P bench_signature.cmake
set(args bench)
if(NOT HASH STREQUAL "default")
  list(APPEND args --hash ${HASH})
endif()
if(DEFINED STYLE)
  list(APPEND args --style ${STYLE})
endif()
execute_process(COMMAND ${TOOL} ${args} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
string(REPLACE ";" " " shown "${args}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolgar-tool ${shown} exited with ${rc}")
endif()
string(REGEX MATCH "nodes ([0-9]+) time" found "${out}")
if(NOT CMAKE_MATCH_1 STREQUAL EXPECTED)
  message(FATAL_ERROR "tolgar-tool ${shown}: ${CMAKE_MATCH_1} nodes, the signature is ${EXPECTED}")
endif()
message(STATUS "tolgar-tool ${shown}: ${CMAKE_MATCH_1} nodes")
