# The opening book and the opening names file, made from the opening tables in
# data/openings by tolgar-tool and placed beside the engine, which looks for
# them in its own directory. Both are made again when a table or the tool
# changes. A cross build cannot run its own tool while building, so it takes
# the tool of a native build (TOLGAR_NATIVE_TOOL); the files are the same
# bytes on every system.

if(CMAKE_CROSSCOMPILING)
  set(TOLGAR_NATIVE_TOOL "" CACHE FILEPATH "tolgar-tool of a native build, to make the book")
  if(NOT TOLGAR_NATIVE_TOOL)
    message(FATAL_ERROR "A cross build needs -DTOLGAR_NATIVE_TOOL=<native build>/tolgar-tool")
  endif()
  set(TOLGAR_BOOK_TOOL ${TOLGAR_NATIVE_TOOL})
  set(TOLGAR_BOOK_TOOL_DEPENDS ${TOLGAR_NATIVE_TOOL})
else()
  set(TOLGAR_BOOK_TOOL tolgar-tool)
  set(TOLGAR_BOOK_TOOL_DEPENDS tolgar-tool)
endif()

file(GLOB TOLGAR_OPENING_TABLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/openings/*.tsv)
list(SORT TOLGAR_OPENING_TABLES)

if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(TOLGAR_BOOK_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
else()
  set(TOLGAR_BOOK_DIR ${CMAKE_BINARY_DIR})
endif()
set(TOLGAR_BOOK_FILE ${TOLGAR_BOOK_DIR}/ECO.dat)
set(TOLGAR_BOOK_NAMES_FILE ${TOLGAR_BOOK_DIR}/ECO/ECONames.txt)

add_custom_command(
  OUTPUT ${TOLGAR_BOOK_FILE}
  COMMAND ${TOLGAR_BOOK_TOOL} book build -o ${TOLGAR_BOOK_FILE} ${TOLGAR_OPENING_TABLES}
  DEPENDS ${TOLGAR_BOOK_TOOL_DEPENDS} ${TOLGAR_OPENING_TABLES}
  COMMENT "Building the opening book ECO.dat"
  VERBATIM)

add_custom_command(
  OUTPUT ${TOLGAR_BOOK_NAMES_FILE}
  COMMAND ${TOLGAR_BOOK_TOOL} book names -o ${TOLGAR_BOOK_NAMES_FILE} ${TOLGAR_OPENING_TABLES}
  DEPENDS ${TOLGAR_BOOK_TOOL_DEPENDS} ${TOLGAR_OPENING_TABLES}
  COMMENT "Writing the opening names ECO/ECONames.txt"
  VERBATIM)

add_custom_target(tolgar_book ALL DEPENDS ${TOLGAR_BOOK_FILE} ${TOLGAR_BOOK_NAMES_FILE})

install(FILES ${TOLGAR_BOOK_FILE} DESTINATION bin)
install(FILES ${TOLGAR_BOOK_NAMES_FILE} DESTINATION bin/ECO)
