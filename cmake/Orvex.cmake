# Build helpers shared by every code folder.
#
# A code folder calls orvex_add_library(<target> DEPS ...). Its sources are the folder's *.cpp and
# Internal/*.cpp; its tests are tests/*.cpp (one GoogleTest program, label "unit"), with
# tests/*ThreadsTest.cpp in a second program labelled "threads" and tests/*GLTest.cpp in a third
# labelled "gles"; its benchmarks are bench/*.cpp (one Google Benchmark program).

add_compile_options(-Wall -Wextra -ffp-contract=off -msse2 -mfpmath=sse -fno-omit-frame-pointer)

# The standard headers in the precompiled headers of the libraries and the test programs.
set(ORVEX_STANDARD_PCH_HEADERS
  <algorithm> <array> <atomic> <cassert> <cmath> <cstdarg> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <functional> <limits> <map> <memory> <mutex> <new> <set> <string> <string_view>
  <thread> <tuple> <type_traits> <unordered_map> <utility> <vector>)
if(ORVEX_WERROR)
  add_compile_options(-Werror)
endif()

# A source that includes the LZMA SDK is compiled alone, outside the batches: the SDK's C types
# (UInt64 and others) differ from the engine's of the same names, and its sources define macros.
function(orvex_compile_sdk_sources_alone)
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} sdk_includes REGEX "^#include <lzma/")
    if(sdk_includes)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      # The SDK's encoder calls its match finder's functions through pointers of another type
      # ("LzmaEnc.c: runtime error: call to function MatchFinder_Init through pointer to incorrect
      # function type 'void (*)(void *)'"), a fault of the SDK's own code: its includers go without
      # the function-type check.
      if(ORVEX_SANITIZERS MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=function)
      endif()
    endif()
  endforeach()
endfunction()

# clang 14 cannot assemble its check of indirect calls' function types (a signature it puts before
# every function) for a coroutine that is inline or a template: "error: Cannot represent a
# difference across sections". These libraries hold one (the UI library's tween runner) and go
# without that check; every other engine library keeps it.
set(ORVEX_FUNCTION_CHECK_UNASSEMBLED orvex_ui_library)

# TEST_CODE: the target is test code (orvex_test_code_flags), which keeps the lighter set.
function(orvex_apply_sanitizers target)
  cmake_parse_arguments(A "TEST_CODE" "" "" ${ARGN})
  if(ORVEX_SANITIZERS)
    target_compile_options(${target} PRIVATE -fsanitize=${ORVEX_SANITIZERS} -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=${ORVEX_SANITIZERS})
    # The ThreadSanitizer build compiles nearly every library for the threaded tests alone, whose
    # run is a small part of the test time: unoptimised, a library batch compiles in under half the
    # time, and on two processors the build took 174 s instead of 464 s while the threaded tests
    # ran 60 s instead of 37 s. Every access stays instrumented; none is optimised away.
    if(ORVEX_SANITIZERS MATCHES "thread")
      target_compile_options(${target} PRIVATE -O0)
    endif()
    # g++ announces its sanitizers with these macros, which the code asks; clang 14 does not.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      if(ORVEX_SANITIZERS MATCHES "address")
        target_compile_definitions(${target} PRIVATE __SANITIZE_ADDRESS__=1)
      endif()
      if(ORVEX_SANITIZERS MATCHES "thread")
        target_compile_definitions(${target} PRIVATE __SANITIZE_THREAD__=1)
      endif()
    endif()
    # Test code keeps going without the function-type check, as it always has: it added an eighth
    # to the compile of the platform services' test batch (5.7 s, 6.5 s) and nothing measurable to
    # the game's (25 s). The engine's own calls through function pointers are checked against every
    # engine function they reach; a test's own callback carries no signature and goes unchecked.
    if(ORVEX_SANITIZERS MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"
       AND (A_TEST_CODE OR target IN_LIST ORVEX_FUNCTION_CHECK_UNASSEMBLED))
      target_compile_options(${target} PRIVATE -fno-sanitize=function)
    endif()
    # Stack use after return is found only with a fake stack the runtime option
    # detect_stack_use_after_return turns on, which no run of ours does; the code clang adds to
    # every frame for it by default is never used and costs a twentieth of a batch's compile.
    if(ORVEX_SANITIZERS MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${target} PRIVATE -fsanitize-address-use-after-return=never)
    endif()
  endif()
endfunction()

# The compile settings of test code (programs and the folders' shared support objects).
function(orvex_test_code_flags target no_sanitizers)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # Test code is mostly GoogleTest's expanded macros, which take the optimiser far longer to
  # compile than they take to run (under the sanitizers even -O1 doubles a batch's compile); the
  # engine libraries they test keep the preset's level.
  target_compile_options(${target} PRIVATE -O0)
  # Nor does test code need line tables: a failed assertion prints its own file and line, and a
  # sanitizer's stack still names the test's functions and gives the lines of the engine code under
  # them. Without them a test batch compiles a tenth faster.
  target_compile_options(${target} PRIVATE -g0)
  if(NOT no_sanitizers)
    orvex_apply_sanitizers(${target} TEST_CODE)
    # The per-access checks (null and alignment of every reference, pointer arithmetic, dynamic
    # types of every member call) more than double the object code of GoogleTest's expanded
    # assertions and take a third of a test batch's compile. The engine code under test keeps
    # all of them; the test code's own accesses stay under AddressSanitizer and the other checks.
    if(ORVEX_SANITIZERS MATCHES "undefined")
      target_compile_options(${target} PRIVATE -fno-sanitize=null,alignment,pointer-overflow,vptr)
    endif()
    # Scope poisoning of every local adds code around each of the assertions' temporaries (a
    # twelfth of the platform services' test batch's compile, 5.7 s instead of 6.2 s; little of the
    # game's); the engine code keeps it, the test code's stack stays under the redzone checks.
    if(ORVEX_SANITIZERS MATCHES "address")
      target_compile_options(${target} PRIVATE -fno-sanitize-address-use-after-scope)
    endif()
  endif()
endfunction()

function(orvex_configure_test_code target no_sanitizers)
  orvex_test_code_flags(${target} "${no_sanitizers}")
  # GoogleTest's and GoogleMock's headers with the most used standard ones take seconds to parse,
  # in every batch of every test program: one precompiled header, built once with the same
  # settings, serves all the sanitized test code.
  if(ORVEX_TEST_PCH AND NOT no_sanitizers)
    if(NOT TARGET orvex_test_pch)
      add_library(orvex_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeader.cpp)
      target_link_libraries(orvex_test_pch PRIVATE GTest::gmock GTest::gtest_main Threads::Threads)
      orvex_test_code_flags(orvex_test_pch "")
      target_precompile_headers(orvex_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${ORVEX_STANDARD_PCH_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM orvex_test_pch)
  endif()
endfunction()

# The standard headers the engine's sources include most take over a second to parse in every
# batch of every library; one precompiled header of them, built once with the libraries' own
# settings, serves all the libraries of orvex_add_library.
function(orvex_use_library_pch target)
  if(NOT ORVEX_LIBRARY_PCH)
    return()
  endif()
  if(NOT TARGET orvex_library_pch)
    add_library(orvex_library_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeader.cpp)
    orvex_apply_sanitizers(orvex_library_pch)
    target_link_libraries(orvex_library_pch PRIVATE Threads::Threads)
    target_precompile_headers(orvex_library_pch PRIVATE ${ORVEX_STANDARD_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM orvex_library_pch)
endfunction()

# GoogleTest numbers a program's tests in the order they register, which is the order their objects
# link, and a shard runs every n-th of them. With batches of eight the objects linked last batch
# first; the sources go into the program's batch in that order, so every shard still runs the tests
# it ran with batches of eight, in the same order.
function(orvex_order_tests_as_registered out_var)
  set(batched)
  set(alone)
  foreach(source IN LISTS ARGN)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      list(APPEND alone ${source})
    else()
      list(APPEND batched ${source})
    endif()
  endforeach()
  list(LENGTH batched count)
  set(ordered)
  set(start 0)
  while(start LESS count)
    list(SUBLIST batched ${start} 8 eight)
    list(PREPEND ordered ${eight})
    math(EXPR start "${start} + 8")
  endwhile()
  set(${out_var} ${ordered} ${alone} PARENT_SCOPE)
endfunction()

# A test program runs as a few CTest tests, each one process that runs a shard of the program's
# tests (GoogleTest's own sharding): a process per test costs more to start under the sanitizers
# than most tests take to run. The shard count follows the number of test macros in the sources,
# at most ORVEX_TEST_SHARDS_MAX; GL and threaded tests take longer each, so they get more shards
# and start first.
# GoogleTest's summary names every failed test in the shard's output.
# A shard more than the processors that run the tests buys no parallelism, only one more start of
# the whole sanitized program (its loading, registrations and exit checks); ./test gives the number
# of processors it runs the tests on.
set(ORVEX_TEST_SHARDS_MAX 8 CACHE STRING "Most processes one test program runs as (1 to 8)")
if(ORVEX_TEST_SHARDS_MAX LESS 1 OR ORVEX_TEST_SHARDS_MAX GREATER 8)
  message(FATAL_ERROR "ORVEX_TEST_SHARDS_MAX must be 1 to 8, not ${ORVEX_TEST_SHARDS_MAX}")
endif()

function(orvex_add_test_program name label)
  cmake_parse_arguments(A "NO_SANITIZERS" "" "SOURCES;LIBS;OBJECTS" ${ARGN})
  orvex_compile_sdk_sources_alone(${A_SOURCES})
  orvex_order_tests_as_registered(sources ${A_SOURCES})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${A_OBJECTS} ${A_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  orvex_configure_test_code(${name} "${A_NO_SANITIZERS}")
  if(label STREQUAL "threads")
    set_property(GLOBAL APPEND PROPERTY ORVEX_THREADS_TEST_PROGRAMS ${name})
  endif()

  set(count 0)
  foreach(source IN LISTS A_SOURCES)
    file(STRINGS ${source} macros REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    list(LENGTH macros n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  set(per_shard 25)
  set(weight 1)
  if(label STREQUAL "gles")
    set(per_shard 4)
    set(weight 20)
  elseif(label STREQUAL "threads")
    set(per_shard 10)
    set(weight 4)
  endif()
  math(EXPR shards "(${count} + ${per_shard} - 1) / ${per_shard}")
  math(EXPR cost "${count} * ${weight}")
  if(shards LESS 1)
    set(shards 1)
  elseif(shards GREATER ORVEX_TEST_SHARDS_MAX)
    set(shards ${ORVEX_TEST_SHARDS_MAX})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(test_name ${name})
    if(shards GREATER 1)
      set(test_name ${name}/${index})
    endif()
    # CTest runs a program's shards side by side: each gets a temporary folder of its own, emptied
    # as it starts, named to the standard library (TMPDIR), to GoogleTest (TEST_TMPDIR) and so to
    # the players and servers a test starts. A fixed name in one shared folder made tests of one
    # shard remove or rewrite another's files.
    string(REPLACE "/" "." temporary_name ${test_name})
    set(temporary ${CMAKE_BINARY_DIR}/test-tmp/${temporary_name})
    add_test(NAME ${test_name}
             COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && shift && exec \"$@\"" sh ${temporary} $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # COST starts the longer programs first; a stand-in until CTest has timings of its own.
    set(environment "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};TMPDIR=${temporary};TEST_TMPDIR=${temporary}")
    # The software rasteriser's machine code for a shader took nearly half of a player's boot on
    # the sample (its frames are a few small draws). With ORVEX_TEST_GL_SHADER_CACHE the GL
    # driver's on-disk cache of it, one folder per build that CTest empties before each run, lets
    # every boot after the first take it from there (a boot of the sample: 4.0 s, 2.0 s from the
    # cache); no test reads what another run left there. Without it, and always under
    # ThreadSanitizer (the cache's writer thread would outlive the threaded tests), it stays off.
    if(ORVEX_GL_SHADER_CACHE AND NOT ORVEX_SANITIZERS MATCHES "thread")
      list(APPEND environment "MESA_SHADER_CACHE_DIR=${ORVEX_GL_SHADER_CACHE}")
      set_property(TEST ${test_name} PROPERTY FIXTURES_REQUIRED orvex_gl_shader_cache)
    else()
      list(APPEND environment "MESA_SHADER_CACHE_DISABLE=true")
    endif()
    # The software rasteriser compiles every shader variant it draws with to machine code, and its
    # optimisation passes took half of a boot test's time (a sample boot: 5.6 s, 3.0 s without);
    # the tests' frames are a few small draws each, so the unoptimised code runs them as fast. The
    # players the tests start inherit it. What is drawn stays the same: the passes only speed it.
    list(APPEND environment "GALLIVM_PERF=nopt")
    # Its rasteriser threads only cost hand-offs on frames this small (a tenth less processor time
    # for the boot tests, more on a busy machine): it draws on the calling thread.
    list(APPEND environment "LP_NUM_THREADS=0")
    # The GL driver's own leaks (cmake/lsan.supp) reach the tests and the players they start.
    # The sanitizer's record of dynamically loaded libraries' thread-local blocks goes stale on
    # this C library (the leak check's thread walk then reads a bogus range and dies at exit), so
    # it is not kept: those blocks belong to the GL driver, whose leaks are suppressed anyway.
    if(ORVEX_SANITIZERS MATCHES "address")
      list(APPEND environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0")
    endif()
    set_tests_properties(${test_name} PROPERTIES LABELS ${label} COST ${cost} ENVIRONMENT "${environment}")
  endforeach()
endfunction()

function(orvex_add_library target)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;TEST_LIBS;SOURCE_DIRS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/Internal/*.cpp)
  # SOURCE_DIRS: more folders of the target (relative), whose *.cpp are sources too.
  foreach(dir IN LISTS A_SOURCE_DIRS)
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  if(NOT srcs)
    # A folder whose code is still headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${A_DEPS} Threads::Threads)
  else()
    add_library(${target} STATIC ${srcs})
    orvex_compile_sdk_sources_alone(${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${A_DEPS} Threads::Threads PRIVATE ${A_PRIVATE_DEPS})
    orvex_apply_sanitizers(${target})
    orvex_use_library_pch(${target})
    set_property(GLOBAL APPEND PROPERTY ORVEX_ENGINE_LIBRARIES ${target})
  endif()

  # tests/*.cpp whose names do not end in Test.cpp are support code (recording tables, fixtures)
  # that every test program of the folder and its benchmark compile in.
  set(support)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    list(FILTER support EXCLUDE REGEX "Test\\.cpp$")
  endif()

  if(ORVEX_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB unit_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
    file(GLOB thread_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*ThreadsTest.cpp)
    file(GLOB gl_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*GLTest.cpp)
    # The support code compiles once, whatever number of the folder's test programs link it.
    set(support_objects)
    if(support)
      add_library(${target}_test_support OBJECT ${support})
      orvex_compile_sdk_sources_alone(${support})
      target_link_libraries(${target}_test_support PRIVATE ${target} ${A_TEST_LIBS} GTest::gmock GTest::gtest Threads::Threads)
      orvex_configure_test_code(${target}_test_support "")
      set(support_objects ${target}_test_support)
    endif()
    if(thread_tests)
      list(REMOVE_ITEM unit_tests ${thread_tests})
      orvex_add_test_program(${target}_threads_tests threads SOURCES ${thread_tests} OBJECTS ${support_objects} LIBS ${target} ${A_TEST_LIBS})
    endif()
    if(gl_tests)
      list(REMOVE_ITEM unit_tests ${gl_tests})
      orvex_add_test_program(${target}_gl_tests gles SOURCES ${gl_tests} OBJECTS ${support_objects} LIBS ${target} ${A_TEST_LIBS})
    endif()
    if(unit_tests)
      orvex_add_test_program(${target}_tests unit SOURCES ${unit_tests} OBJECTS ${support_objects} LIBS ${target} ${A_TEST_LIBS})
    endif()
  endif()

  if(ORVEX_BUILD_BENCH AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench)
    file(GLOB bench_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
    if(bench_srcs)
      add_executable(benchmark_${target} ${bench_srcs} ${support})
      orvex_compile_sdk_sources_alone(${bench_srcs})
      target_include_directories(benchmark_${target} PRIVATE ${PROJECT_SOURCE_DIR})
      target_link_libraries(benchmark_${target} PRIVATE ${target} benchmark::benchmark_main)
      if(support)
        # Test fixtures in the support code may derive from GoogleTest's test class.
        target_link_libraries(benchmark_${target} PRIVATE GTest::gmock GTest::gtest)
      endif()
      orvex_apply_sanitizers(benchmark_${target})
    endif()
  endif()
endfunction()

# Links every engine library whole, as the player does: their static registrars (initialiser
# pairs, class registrations) live in objects nothing else references. Call after all libraries.
function(orvex_link_like_player target)
  get_property(libs GLOBAL PROPERTY ORVEX_ENGINE_LIBRARIES)
  foreach(lib IN LISTS libs)
    # Raw linker flags rather than the WHOLE_ARCHIVE feature: the same library is usually also
    # linked plainly through another target, which the feature refuses.
    target_link_libraries(${target} PRIVATE "-Wl,--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive" ${lib})
    add_dependencies(${target} ${lib})
  endforeach()
endfunction()

# A folder's libFuzzer programs (the `fuzz` preset): one per *Fuzzer.cpp, each linked to the
# entries library made of ENTRIES over LIBS. WHOLE_ARCHIVE names the libraries whose classes
# register themselves from objects nothing else references. Target `fuzzers` builds them all.
function(orvex_add_fuzzers entries_target)
  cmake_parse_arguments(A "" "" "ENTRIES;LIBS;WHOLE_ARCHIVE" ${ARGN})
  add_library(${entries_target} STATIC ${A_ENTRIES})
  target_link_libraries(${entries_target} PUBLIC ${A_LIBS})
  orvex_apply_sanitizers(${entries_target})
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  file(GLOB fuzzer_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Fuzzer.cpp)
  foreach(source IN LISTS fuzzer_sources)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${entries_target})
    foreach(lib IN LISTS A_WHOLE_ARCHIVE)
      target_link_libraries(${name} PRIVATE "-Wl,--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive" ${lib})
    endforeach()
    orvex_apply_sanitizers(${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
  endforeach()
endfunction()
