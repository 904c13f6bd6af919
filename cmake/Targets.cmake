# vt_library(<name> SOURCES ... [DEPS ...] [SYSTEM_DEPS ...])
#   A static library of the project. DEPS are PUBLIC link dependencies.
function(vt_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)  # a library that has only headers so far
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vt_options ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC vt_options ${A_DEPS})
  if(VT_UNITY STREQUAL "ON")
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VT_UNITY_BATCH_SIZE})
  endif()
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
  # A Release build tests the libraries as they ship (fully optimised); the
  # suites' own code only drives them, so it is compiled at -Og, which takes
  # a third of the time and still runs quickly.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-Og>)
  if(NOT VT_UNITY STREQUAL "OFF")
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VT_UNITY_BATCH_SIZE})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "VT_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
  # Labels (a list) and the serial flag are set by a script CTest reads after
  # the discovered tests: list values do not survive gtest_discover_tests's
  # PROPERTIES. Every discovered test carries "gtest" besides its suite's own
  # labels, so `ctest -LE gtest` selects the tests that are not in a suite
  # (the app's scripts, the rule checks). Tests that play or measure in real
  # time ("realtime") run alone: a loaded machine would move what they measure.
  set(labels gtest ${A_LABELS})
  set(extra "")
  if("realtime" IN_LIST A_LABELS)
    set(extra " RUN_SERIAL TRUE")
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${script}
    "if(DEFINED ${name}_TESTS AND ${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\"${extra})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  # The suite list scripts/run-suites.sh reads (vt_write_suite_list).
  list(JOIN labels "," label_text)
  set_property(GLOBAL APPEND PROPERTY VT_TEST_SUITES "${name}\t$<TARGET_FILE:${name}>\t${label_text}")
endfunction()

# vt_write_suite_list(): writes <build>/test-suites.txt, one line per suite
# (name, executable, comma-separated labels; tab-separated), for runners that
# start each suite binary whole (scripts/run-suites.sh). Called once, last.
function(vt_write_suite_list)
  get_property(lines GLOBAL PROPERTY VT_TEST_SUITES)
  list(JOIN lines "\n" content)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/test-suites.txt CONTENT "${content}\n")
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

# vt_library_tree(<name> [DEPS ...] [TEST_DEPS ...] [TESTING_DEPS ...] [EXCLUDE ...])
#   The library made of every .cpp under the calling folder except tests/ and
#   testing/ folders and the folders named in EXCLUDE (paths relative to the
#   calling folder, e.g. a subfolder that forms a library of its own with its
#   own CMakeLists.txt), and its test suites: tests/*.cpp form <name>_tests; each
#   folder tests/<area>/ forms <name>_<area>_tests. A file tests/<area>/LABELS
#   lists CTest labels for that suite (one per line, e.g. gl, audio, network,
#   slow; realtime: its tests run alone, never beside another). Test-only code
#   lives in testing/ and forms <name>_testing (linked by the library's suites,
#   and by other folders' tests and benchmarks that use it); it never compiles
#   into the library. TESTING_DEPS are its own links.
function(vt_library_tree name)
  cmake_parse_arguments(A "" "" "DEPS;TEST_DEPS;TESTING_DEPS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER sources EXCLUDE REGEX "^${dir}/(.*/)?tests?/")
  list(FILTER sources EXCLUDE REGEX "^${dir}/(.*/)?testing/")
  foreach(excluded ${A_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${dir}/${excluded}/")
  endforeach()
  vt_library(${name} SOURCES ${sources} DEPS ${A_DEPS})
  if(EXISTS ${dir}/testing)
    file(GLOB_RECURSE testing_sources CONFIGURE_DEPENDS ${dir}/testing/*.cpp)
    vt_library(${name}_testing SOURCES ${testing_sources} DEPS ${name} ${A_TESTING_DEPS})
    list(APPEND A_TEST_DEPS ${name}_testing)
  endif()
  file(GLOB flat CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(flat)
    vt_test_suite(${name}_tests SOURCES ${flat} DEPS ${name} ${A_TEST_DEPS})
  endif()
  file(GLOB areas LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/tests/*)
  foreach(area_dir ${areas})
    if(IS_DIRECTORY ${area_dir})
      get_filename_component(area ${area_dir} NAME)
      file(GLOB area_sources CONFIGURE_DEPENDS ${area_dir}/*.cpp)
      set(labels "")
      if(EXISTS ${area_dir}/LABELS)
        file(STRINGS ${area_dir}/LABELS labels)
      endif()
      if(area_sources)
        vt_test_suite(${name}_${area}_tests SOURCES ${area_sources} DEPS ${name} ${A_TEST_DEPS} LABELS ${labels})
      endif()
    endif()
  endforeach()
endfunction()

# vt_add_subfolders([EXCEPT name ...]): adds every folder below the calling
# folder that has a CMakeLists.txt (bench/, tools/ and fuzz/ hold one each).
function(vt_add_subfolders)
  cmake_parse_arguments(A "" "" "EXCEPT" ${ARGN})
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry ${entries})
    get_filename_component(name ${entry} NAME)
    if(IS_DIRECTORY ${entry} AND EXISTS ${entry}/CMakeLists.txt AND NOT name IN_LIST A_EXCEPT)
      add_subdirectory(${entry})
    endif()
  endforeach()
endfunction()

# vt_fuzz_target(<name> SOURCES ... [DEPS ...] [SEEDS pattern ...] [DICT file])
#   A libFuzzer executable with the address and undefined-behaviour
#   sanitizers. Built only with clang (the fuzzer runtime is clang's; CI's
#   fuzz build, scripts/checks/fuzz.sh). Sources listed here are instrumented
#   for coverage; libraries in DEPS are instrumented when the whole build is
#   configured with -fsanitize=fuzzer-no-link, as that build is. SEEDS are file
#   patterns (e.g. *.png) picked from the sample files the asset tools write at
#   build time (fuzz/CMakeLists.txt) into <build>/fuzz/seeds/<name>/; DICT is
#   a checked-in libFuzzer dictionary. fuzz/CMakeLists.txt lists every target
#   in <build>/fuzz/targets.txt for the runner.
function(vt_fuzz_target name)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  cmake_parse_arguments(A "" "DICT" "SOURCES;DEPS;SEEDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE vt_options ${A_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set(seeds ${VT_FUZZ_SEED_DIR}/${name})
  list(JOIN A_SEEDS "," patterns)
  add_custom_target(${name}_seeds
    COMMAND ${CMAKE_COMMAND} -DFROM=${VT_FUZZ_SAMPLE_DIR} -DTO=${seeds} -DPATTERNS=${patterns}
            -P ${PROJECT_SOURCE_DIR}/fuzz/CopySeeds.cmake
    COMMENT "Seeds of ${name}" VERBATIM)
  add_dependencies(${name}_seeds fuzz_samples)
  add_dependencies(${name} ${name}_seeds)
  if(A_DICT)
    set(A_DICT ${CMAKE_CURRENT_SOURCE_DIR}/${A_DICT})
  endif()
  set_property(GLOBAL APPEND PROPERTY VT_FUZZ_TARGETS "${name}\t$<TARGET_FILE:${name}>\t${seeds}\t${A_DICT}")
  set_property(GLOBAL APPEND PROPERTY VT_FUZZ_TARGET_NAMES ${name})
endfunction()
