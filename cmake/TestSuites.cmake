# One ctest test per GoogleTest suite: each process loads every layer and registers every class,
# so a process per test case would spend most of the run starting up. The suites are listed by
# the binary itself when ctest runs (like PRE_TEST discovery), so adding a test needs no CMake.
set(KELVOR_SUITES_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/TestSuites.in.cmake")

function(kelvor_test_suites target label)
  set(TARGET ${target})
  set(LABEL ${label})
  set(DIR ${CMAKE_CURRENT_BINARY_DIR})
  file(READ "${KELVOR_SUITES_TEMPLATE}" template)
  string(CONFIGURE "${template}" content @ONLY)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
