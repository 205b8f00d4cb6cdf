# The POSIX build's suites (tests/CMakeLists.txt includes this file).
include(GoogleTest)

# The pure core and the per-file sequence, on bytes and files held in memory,
# and the Windows member's pure text rules.
add_executable(unit_tests
  header_test.cpp
  stream_test.cpp
  tag_test.cpp
  id3v2_test.cpp
  words_test.cpp
  name_pattern_test.cpp
  name_list_test.cpp
  list_file_test.cpp
  sink_test.cpp
  console_test.cpp
  file_words_test.cpp
  list_descriptor_test.cpp
  entry_record_test.cpp
  windows_text_test.cpp
  code_pages_test.cpp
  ${PROJECT_SOURCE_DIR}/platform/windows/command_line.cpp)
if(TUNEPEEK_READ_AHEAD)
  target_sources(unit_tests PRIVATE read_ahead_test.cpp read_ahead_policy_test.cpp)
endif()
target_link_libraries(unit_tests PRIVATE tunepeek_driver test_support GTest::gtest_main)
gtest_discover_tests(unit_tests)

# A system short of memory: a library to preload that makes malloc refuse
# (POSIX only). A build for another processor makes its own, for the fault
# suite to preload into that build's program.
add_library(refuse_memory SHARED support/refuse_memory.cpp)
# A damaged disk: a library to preload that fails the reads of chosen files.
add_library(fail_reads SHARED support/fail_reads.cpp)
target_link_libraries(fail_reads PRIVATE ${CMAKE_DL_LIBS})

# Every input kept in fuzz/corpus/ (a small corpus that covers what the
# fuzzing reached) and fuzz/regressions/ (findings) run once through its fuzz
# target's checks, in every build (the fuzz targets themselves need clang).
include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)
foreach(target IN LISTS fuzz_targets)
  add_executable(${target}_replay ${PROJECT_SOURCE_DIR}/fuzz/${target}_fuzz.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay.cpp)
  target_link_libraries(${target}_replay PRIVATE tunepeek_driver test_support)
  add_test(NAME fuzz_regressions.${target}
           COMMAND ${target}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target}
                   ${PROJECT_SOURCE_DIR}/fuzz/regressions/${target})
endforeach()

# The MS-DOS program's own runtime pieces (platform/dos/runtime/), built for
# this machine and held against its C library and arithmetic.
set(dos_runtime ${PROJECT_SOURCE_DIR}/platform/dos/runtime)
add_executable(dos_runtime_tests dos/runtime_test.cpp
  ${dos_runtime}/bytes.cpp ${dos_runtime}/long_division.cpp ${dos_runtime}/heap.cpp)
target_include_directories(dos_runtime_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(dos_runtime_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(dos_runtime_tests)

# The rest runs the program from outside, as a user does. A build for
# another processor (cmake/linux-*.cmake) does not build these suites:
# .ci/run runs this machine's against its program, with the launcher's
# settings (support/launcher.hpp) that it writes here, one NAME=VALUE a line.
if(CMAKE_CROSSCOMPILING)
  set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  if(emulator AND CMAKE_CXX_BYTE_ORDER STREQUAL BIG_ENDIAN)
    # A big-endian program cannot read this machine's compiled locales: it
    # gets a C.UTF-8 of its own (the terminal cases set it), made from the
    # sources of Debian's locales package.
    set(locales ${CMAKE_BINARY_DIR}/locales)
    add_custom_command(OUTPUT ${locales}/C.UTF-8/LC_CTYPE
      COMMAND ${CMAKE_COMMAND} -E make_directory ${locales}
      COMMAND localedef --big-endian --no-archive -i C -f UTF-8 ${locales}/C.UTF-8
      VERBATIM)
    add_custom_target(big_endian_locale ALL DEPENDS ${locales}/C.UTF-8/LC_CTYPE)
    list(APPEND emulator -E LOCPATH=${locales})
  endif()
  string(JOIN " " under_test ${emulator} $<TARGET_FILE:tunepeek>)
  set(settings "TUNEPEEK_UNDER_TEST=${under_test}\nTUNEPEEK_REFUSE_MEMORY_LIBRARY=$<TARGET_FILE:refuse_memory>\nTUNEPEEK_FAIL_READS_LIBRARY=$<TARGET_FILE:fail_reads>\n")
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    string(APPEND settings "TUNEPEEK_QEMU=1\n")  # the toolchain files' emulator
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/black_box_settings CONTENT "${settings}")
  return()
endif()

# Writes the sample files; a test checks that the shipped ones are what it makes.
add_executable(make_samples ${PROJECT_SOURCE_DIR}/samples/make_samples.cpp)
target_link_libraries(make_samples PRIVATE test_support)

# The black-box suites: the built program run through one launcher
# (support/launcher.hpp) on files the tests make. TUNEPEEK_UNDER_TEST points
# them at another build of the program (the Windows one under Wine).
set(black_box_definitions
  TUNEPEEK_BINARY="$<TARGET_FILE:tunepeek>"
  TUNEPEEK_VERSION="${PROJECT_VERSION}")
add_executable(cli_tests cli_test.cpp)
target_link_libraries(cli_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(cli_tests PRIVATE ${black_box_definitions}
  MAKE_SAMPLES_BINARY="$<TARGET_FILE:make_samples>"
  SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples"
  README_FILE="${PROJECT_SOURCE_DIR}/README.md"
  MANUAL_FILE="${PROJECT_SOURCE_DIR}/tunepeek.1")
add_dependencies(cli_tests tunepeek make_samples)
# The Windows cases run against the Windows program under Wine (.ci/run),
# where the suite runs whole: here they are not registered.
set(posix_cases "-program.windows_*")
gtest_discover_tests(cli_tests TEST_FILTER ${posix_cases})

# What real files and systems do to a run: odd files, long names and lists,
# standard output that cannot be written.
# A system short of memory is made by preloading refuse_memory (above).
add_executable(fault_tests fault_test.cpp)
target_link_libraries(fault_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(fault_tests PRIVATE ${black_box_definitions}
  REFUSE_MEMORY_LIBRARY="$<TARGET_FILE:refuse_memory>" FAIL_READS_LIBRARY="$<TARGET_FILE:fail_reads>")
add_dependencies(fault_tests tunepeek refuse_memory fail_reads)
gtest_discover_tests(fault_tests DISCOVERY_TIMEOUT 30)

# Both suites again against the build that reads every run ahead
# (tests/CMakeLists.txt).
if(TUNEPEEK_READ_AHEAD)
  add_dependencies(cli_tests tunepeek_always_ahead)
  # The scan of a run listed one by one has no run to scan there.
  foreach(suite cli_tests fault_tests)
    gtest_discover_tests(${suite} TEST_PREFIX "read_ahead." DISCOVERY_TIMEOUT 30
                         TEST_FILTER "${posix_cases}:allocation_scan.one_by_one_*"
                         PROPERTIES ENVIRONMENT "TUNEPEEK_UNDER_TEST=$<TARGET_FILE:tunepeek_always_ahead>")
  endforeach()
endif()

# The MS-DOS program under DOSBox: run by .ci/run after the DOS build, with
# TUNEPEEK_DOS_BUILD naming its folder (not a ctest test: it needs DOSBox,
# mtools and that build).
add_executable(dos_tests dos/dos_test.cpp)
target_link_libraries(dos_tests PRIVATE test_support GTest::gtest_main)
target_compile_definitions(dos_tests PRIVATE ${black_box_definitions})
