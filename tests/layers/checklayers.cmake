# Fails when a source reaches below the layer it may use:
#   - SQLite and the folder store's internal headers belong to host/store/folder, and
#     libpq to the sources (not the headers) of host/store/server;
#     the rest of the host and the modules reach tables through host/store and
#     host/tables (tests and bench/ may look inside the folder store: they test and
#     measure it);
#   - a module (app, shell, menu, records, search, editors) includes no header from a
#     library's internal/ folder;
#   - host/store (the interface) includes nothing from the layers above it.
# Run by CTest: cmake -DSOURCE_DIR=<repository> -P checklayers.cmake

cmake_minimum_required(VERSION 3.25)

# Sources allowed to reach below the store although they are not the folder store's:
# none now. One listed here would be one the store does not serve yet.
set(not_yet_through_the_store "")

set(modules app shell menu records search editors)
set(failures "")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/host/*.cpp ${SOURCE_DIR}/host/*.h
  ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/shell/*.cpp ${SOURCE_DIR}/shell/*.h
  ${SOURCE_DIR}/menu/*.cpp ${SOURCE_DIR}/menu/*.h ${SOURCE_DIR}/records/*.cpp ${SOURCE_DIR}/records/*.h
  ${SOURCE_DIR}/search/*.cpp ${SOURCE_DIR}/search/*.h ${SOURCE_DIR}/editors/*.cpp ${SOURCE_DIR}/editors/*.h)
foreach(source ${sources})
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include [<\"]")
  string(REGEX MATCH "^[^/]+" top ${source})
  foreach(line ${includes})
    string(REGEX REPLACE "^#include [<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    if(NOT source MATCHES "^host/store/folder/" AND NOT source IN_LIST not_yet_through_the_store)
      if(header STREQUAL "sqlite3.h" OR header MATCHES "^host/store/folder/internal/")
        list(APPEND failures "${source}: ${header} is the folder store's own")
      endif()
    endif()
    if(header STREQUAL "libpq-fe.h" AND NOT source MATCHES "^host/store/server/[^/]+\\.cpp$")
      list(APPEND failures "${source}: ${header} is the server store's own, and none of its headers names it")
    endif()
    if(top IN_LIST modules AND header MATCHES "/internal/" AND NOT source IN_LIST not_yet_through_the_store)
      list(APPEND failures "${source}: ${header} is internal to its library")
    endif()
    if(source MATCHES "^host/store/[^/]+$" AND header MATCHES "^host/(tables|qbe|forms|reports|transfer|criteria)/")
      list(APPEND failures "${source}: ${header} is a layer above the store interface")
    endif()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()
