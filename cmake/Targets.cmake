# vt_library(<name> SOURCES ... [DEPS ...] [SYSTEM_DEPS ...])
#   A static library of the project. DEPS are PUBLIC link dependencies.
function(vt_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC vt_options ${A_DEPS})
endfunction()

# vt_test_suite(<name> SOURCES ... [DEPS ...] [LABELS ...])
#   One GoogleTest executable; CTest runs every test in its own process, so
#   singletons start fresh in each test.
function(vt_test_suite name)
  if(NOT VT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vt_options ${A_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  set(props ENVIRONMENT "VT_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ${props}
    DISCOVERY_TIMEOUT 60)
endfunction()

# vt_benchmark(<name> SOURCES ... [DEPS ...])
#   A Google Benchmark executable; built by CI, run by hand (docs/benchmarks.md).
function(vt_benchmark name)
  if(NOT VT_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vt_options ${A_DEPS} benchmark::benchmark)
endfunction()
