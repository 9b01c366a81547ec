# Small helpers shared by every folder.

# ze_sources(VAR dir...): the .cpp files directly in each folder.
function(ze_sources var)
  set(all)
  foreach(d ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# ze_module(NAME SOURCES... [LIBS ...]): a deliverable shared library named
# like its Windows module, without the lib prefix (ZEHSSQMU.so).
function(ze_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${M_LIBS})
endfunction()

# ze_tests(NAME DIR [LIBS ...] [DEPENDS ...] [SHARDS N]): one GoogleTest
# program from every DIR/*.cpp, registered with CTest (as NAME/0 .. NAME/N-1
# with SHARDS). DEPENDS names modules the tests load by name, so they are
# built first. Each run gets a machine root of its own (isolated_test.sh).
# Nothing without ZE_TESTS.
function(ze_tests name dir)
  if(NOT ZE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "SHARDS" "LIBS;DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # GoogleTest's header is most of what a test file parses. It is parsed once
  # for all programs: a precompiled header each would be 100 MB a program.
  if(NOT TARGET ze_test_pch)
    # A program, so that it is compiled with the test programs' own flags.
    # CONFIGURE writes only a changed file: the header is not rebuilt at each
    # configure.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/ze_test_pch.cpp CONTENT "int main() { return 0; }\n")
    add_executable(ze_test_pch ${CMAKE_BINARY_DIR}/ze_test_pch.cpp)
    target_include_directories(ze_test_pch PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(ze_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    target_precompile_headers(ze_test_pch PRIVATE <gtest/gtest.h> <cmath> <cstring> <memory> <string> <vector>)
  endif()
  target_precompile_headers(${name} REUSE_FROM ze_test_pch)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  set(env "ZE_BUILD_BIN=${CMAKE_BINARY_DIR}/bin;ZE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(NOT T_SHARDS OR T_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/isolated_test.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} ENVIRONMENT "${env}")
    return()
  endif()
  # A long program runs as SHARDS CTest tests, each a fixed share of its
  # cases, so that `ctest -j` spreads it over the cores.
  math(EXPR last "${T_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}/${i} COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/isolated_test.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name}/${i} PROPERTIES WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
