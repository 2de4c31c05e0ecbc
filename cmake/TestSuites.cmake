# One ctest test per GoogleTest suite, or per run of neighbouring small suites: each process loads
# every layer and registers every class (half a second of CPU in the sanitizer build), so a process
# per test case, or per one-case suite, would spend most of the run starting up. The suites are
# listed by the binary itself when ctest runs (like PRE_TEST discovery), so adding a test needs no
# CMake. `group` is the most cases one test runs when it holds more than one suite.
set(KELVOR_SUITES_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/TestSuites.in.cmake")
# A changed template configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KELVOR_SUITES_TEMPLATE}")

function(kelvor_test_suites target label group)
  set(TARGET ${target})
  set(LABEL ${label})
  set(GROUP ${group})
  set(DIR ${CMAKE_CURRENT_BINARY_DIR})
  file(READ "${KELVOR_SUITES_TEMPLATE}" template)
  string(CONFIGURE "${template}" content @ONLY)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${script}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
