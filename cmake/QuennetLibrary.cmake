# quennet_library(NAME name SOURCES ... LIBRARIES ... [PRIVATE_LIBRARIES ...])
# A static library of ours with warnings on. LIBRARIES are part of its interface;
# PRIVATE_LIBRARIES are for its own sources only. A folder that has no source yet
# still makes a (empty) library, so the layers link while they are being filled.
function(quennet_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES;PRIVATE_LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_empty.cpp)
    file(WRITE ${placeholder} "// ${ARG_NAME} has no sources yet\n")
    set(ARG_SOURCES ${placeholder})
  endif()
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  quennet_warnings(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBRARIES})
  if(ARG_PRIVATE_LIBRARIES)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_PRIVATE_LIBRARIES})
  endif()
endfunction()
