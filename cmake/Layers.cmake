include(${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake)

# A layer is one shared library made of every .cpp under its directories.
function(kelvor_layer name)
  cmake_parse_arguments(L "" "" "DIRS;LIBS;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir ${L_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/layer_${name}.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  # Installed layers sit together in the game root's lib/ and find each other there.
  set_target_properties(${name} PROPERTIES OUTPUT_NAME kelvor_${name} INSTALL_RPATH "$ORIGIN")
  # Nothing replaces a layer's functions at load time, so calls inside a layer may be inlined
  # and made directly instead of through the symbol table.
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  # Each layer calls its own functions, inline and template ones too, directly: bound when it is
  # linked, not looked up through every loaded library at the first call. Start-up calls
  # thousands of functions once (every class's registration), and the lookups were most of the
  # time before main. In the sanitizer build it also keeps the unoptimised copies in a test
  # program or another layer from taking the place of an optimised layer's -O1 ones for the
  # whole process (a bitmap's fill ran at -O0).
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions)
  if(KELVOR_SANITIZE)
    if(name IN_LIST KELVOR_SANITIZE_OPTIMISED)
      target_compile_options(${name} PRIVATE -O1)
    endif()
  endif()
  if(NOT KELVOR_SANITIZE AND NOT KELVOR_FUZZ)
    # A missing definition fails at the library that needs it, not at some later executable.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# Test code itself is not optimised in the sanitizer build, even if the flags of the build are.
function(kelvor_test_code_options target)
  if(KELVOR_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# One GoogleTest binary per test directory; the folder under tests/ gives its label. GROUP: the
# most cases one ctest test runs when it holds several small suites (1, the default, runs each
# suite alone).
function(kelvor_tests name)
  cmake_parse_arguments(T "" "LABEL;GROUP" "DIRS;LIBS" ${ARGN})
  if(NOT T_GROUP)
    set(T_GROUP 1)
  endif()
  set(sources "")
  foreach(dir ${T_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock)
  kelvor_test_code_options(${name})
  target_compile_definitions(${name} PRIVATE KELVOR_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             KELVOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KELVOR_CONTENT_ROOT="${KELVOR_TEST_CONTENT_ROOT}")
  # Tests read the built default content (the engine's sounds among it).
  add_dependencies(${name} content)
  kelvor_test_suites(${name} ${T_LABEL} ${T_GROUP})
endfunction()
