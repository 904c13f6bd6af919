# Build options shared by every target.
option(VT_BUILD_TESTS "Build the test suites" ON)
option(VT_BUILD_BENCH "Build the benchmarks" ON)
# Unity builds compile the sources of a target in batches, each batch one
# translation unit, so the headers they share are read once per batch: about
# half the time of a whole build. ON: libraries and test suites; TESTS: test
# suites only (every library source then compiles alone, which the header
# check relies on: scripts/checks/headers.py); OFF: none. A file-local name
# must therefore not repeat one of another file of the same target.
set(VT_UNITY "ON" CACHE STRING "Unity builds: ON, TESTS or OFF")
set_property(CACHE VT_UNITY PROPERTY STRINGS ON TESTS OFF)
if(NOT VT_UNITY MATCHES "^(ON|TESTS|OFF)$")
  message(FATAL_ERROR "Unknown VT_UNITY value '${VT_UNITY}' (ON, TESTS or OFF)")
endif()
set(VT_UNITY_BATCH_SIZE 16)
set(VT_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address' (ASan+UBSan+LSan) or 'thread'")
# Warnings are errors under CI=true unless a build says otherwise on its
# command line (the thread-sanitizer job does: scripts/tsan-tests.sh).
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
  set(vt_werror_default ON)
else()
  set(vt_werror_default OFF)
endif()
option(VT_WERROR "Treat warnings as errors" ${vt_werror_default})

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()
# mold links the sanitized test binaries (about 100 MB each) several times
# faster than the default linker, and CI links a few hundred of them.
find_program(MOLD_PROGRAM mold)

add_library(vt_options INTERFACE)
target_compile_options(vt_options INTERFACE -Wall -Wextra $<$<BOOL:${VT_WERROR}>:-Werror>)
if(MOLD_PROGRAM)
  target_link_options(vt_options INTERFACE -fuse-ld=mold)
endif()
# Stricter checks: narrowing and sign changes must be written out, C casts are
# replaced by the C++ cast that says what it does, and an inner name never
# hides an outer local. Third-party headers come in as system includes, so
# only the project's own code answers to these.
target_compile_options(vt_options INTERFACE
  -Wconversion -Wnull-dereference -Wimplicit-fallthrough -Wcast-qual -Wundef
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(vt_options INTERFACE -Wshadow=compatible-local)
  # g++ takes every source of a unity batch after the first for a header, and
  # then reports a test fixture in an anonymous namespace as a type with
  # internal linkage used in a header's class.
  if(NOT VT_UNITY STREQUAL "OFF")
    target_compile_options(vt_options INTERFACE -Wno-subobject-linkage)
  endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang's -Wconversion also reports every signed/unsigned change, which g++'s
  # does not for C++; both compilers check the same set.
  # Its -Wmissing-braces asks for braces that brace elision makes optional
  # (Rect{0, 0, w, h}), which g++ does not ask for.
  target_compile_options(vt_options INTERFACE -Wshadow-uncaptured-local -Wno-sign-conversion
                                              -Wno-missing-braces)
endif()
# g++ 12 reports -Wrestrict falsely inside std::string's operator+ at -O2 and
# above (fixed in g++ 13); it would turn correct code into errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(vt_options INTERFACE -Wno-restrict)
endif()
# Includes are written from the repository root: "platform/core/Object.h", "engine/nodes/CCNode.h".
target_include_directories(vt_options INTERFACE ${PROJECT_SOURCE_DIR})

if(VT_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(VT_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT VT_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown VT_SANITIZE value '${VT_SANITIZE}'")
endif()
if(_san)
  target_compile_options(vt_options INTERFACE ${_san})
  target_link_options(vt_options INTERFACE ${_san})
endif()
# The sanitized test binaries (about 100 MB each) start several hundred
# processes a run (each suite, and each test that needs a fresh process); as
# position-independent executables each start spent about a third of its time
# relocating the binary. Fixed-address executables start without that. The
# Release build, whose game players run, stays position-independent.
if(VT_SANITIZE STREQUAL "address")
  target_link_options(vt_options INTERFACE -no-pie)
endif()
