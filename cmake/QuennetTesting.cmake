# quennet_add_test(NAME name SOURCES a.cpp b.cpp LIBRARIES lib...)
# Builds one GoogleTest executable and registers its cases with CTest. Tests run
# on the offscreen platform, so they need no display. The executable's main() is
# tests/support/testmain.cpp: settings and data folders of its own, and a check that
# the user's own were left alone. It makes no Qt application unless LIBRARIES names
# quennet_core_test_main (a QCoreApplication) or quennet_widget_test_main (a
# QApplication).
include(GoogleTest)
find_package(GTest REQUIRED)

function(quennet_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  quennet_warnings(${ARG_NAME})
  set(main quennet_test_main)
  foreach(application_main quennet_core_test_main quennet_widget_test_main)
    if(application_main IN_LIST ARG_LIBRARIES)
      set(main "")
    endif()
  endforeach()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARIES} ${main} GTest::gtest)
  target_compile_definitions(${ARG_NAME} PRIVATE
    QUENNET_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUENNET_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
