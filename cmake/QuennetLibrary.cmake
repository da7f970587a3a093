# quennet_library(NAME name SOURCES ... LIBRARIES ...)
# A static library of ours with warnings on. A folder that has no source yet still
# makes a (empty) library, so the layers link while they are being filled.
function(quennet_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_empty.cpp)
    file(WRITE ${placeholder} "// ${ARG_NAME} has no sources yet\n")
    set(ARG_SOURCES ${placeholder})
  endif()
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  quennet_warnings(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBRARIES})
endfunction()
