# One ctest test per GoogleTest suite, or per run of neighbouring suites. Every process pays for
# itself in the sanitizer build: loading every layer and registering every class, decoding the
# content's images again, a GL context and Mesa's compiler for render tests, the leak check's scan
# at exit and a symbolizer process for the system libraries' suppressed leaks. A process per suite
# spent about a fifth of the tests' CPU on that. The suites are listed by the binary itself when
# ctest runs (like PRE_TEST discovery), so adding a test needs no CMake. `group` is the most cases
# one test runs when it holds more than one suite.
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
