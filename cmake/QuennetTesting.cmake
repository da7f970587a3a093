# quennet_add_test(NAME name SOURCES a.cpp b.cpp LIBRARIES lib...)
# Builds one GoogleTest executable and registers its cases with CTest. Tests run
# on the offscreen platform, so they need no display.
include(GoogleTest)
find_package(GTest REQUIRED)

function(quennet_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  quennet_warnings(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${ARG_NAME} PRIVATE
    QUENNET_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUENNET_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
