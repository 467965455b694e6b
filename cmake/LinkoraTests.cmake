# How a test program becomes CTest tests, and their labels: the layer folder it tests
# (core, platform, devices, web, config, locale, plugins, program, tools) and "threaded"
# for the programs whose code runs threads, the ones the sanitizer test presets run
# (`ctest --preset asan -L web` runs the threaded web suites under AddressSanitizer).
#
#   linkora_add_test_program(<target> LAYER <label> [THREADED] [SHARDS <n>] [TIMEOUT <s>])
#
# Without SHARDS every test case is a CTest test of its own, found by listing the program
# when ctest starts (so a build never runs a test program). A program whose fixtures start
# servers (the echo server, tinyproxy, the local member web service, the HTTP worker)
# starts them once per process, so it is registered as <n> tests instead, each running the
# program on its share of the cases (GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX): the servers
# start <n> times, and the shards still run side by side.
#
# A sanitizer tree (LINKORA_SANITIZE) registers only the THREADED programs, and its build
# preset (CMakePresets.json, "threaded") names them as the targets to build: a program
# that becomes THREADED joins that list.
# TIMEOUT is for a normal build, per case or per shard; sanitized code runs slower. It is the
# limit on an idle machine: ctest stretches every limit as it starts (linkora_test_limit, below).
# A shard (and a program run, below) also takes its time-out as its CTest COST: a clean
# tree has no record of how long tests took, and ctest -j starts the costliest first, so
# the long runs start early and the short cases fill the other job around them instead of
# one long shard starting last and running alone.
function(linkora_add_test_program target)
  cmake_parse_arguments(TEST "THREADED" "LAYER;SHARDS;TIMEOUT" "" ${ARGN})
  if(NOT TEST_LAYER)
    message(FATAL_ERROR "linkora_add_test_program(${target}): LAYER is missing")
  endif()
  # A sanitizer tree builds only the threaded programs: it registers only them, so that
  # `ctest --preset asan -L <layer>` never meets a program that tree did not build.
  if(LINKORA_SANITIZE AND NOT TEST_THREADED)
    return()
  endif()
  # The layer label goes on the folder (every test registered there gets it), since the
  # listing of test cases takes one label only.
  get_property(folderLabels DIRECTORY PROPERTY LABELS)
  if(NOT TEST_LAYER IN_LIST folderLabels)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${TEST_LAYER})
  endif()
  if(TEST_THREADED)
    set(threadedLabel LABELS threaded)
    set_property(GLOBAL APPEND PROPERTY LINKORA_THREADED_TEST_PROGRAMS ${target})
  endif()
  if(NOT TEST_TIMEOUT)
    set(TEST_TIMEOUT 120)
  endif()
  if(LINKORA_SANITIZE STREQUAL "thread")
    math(EXPR TEST_TIMEOUT "${TEST_TIMEOUT} * 6")
  elseif(LINKORA_SANITIZE STREQUAL "address")
    math(EXPR TEST_TIMEOUT "${TEST_TIMEOUT} * 3")
  endif()

  if(TEST_SHARDS EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES ${threadedLabel} COST ${TEST_TIMEOUT})
    linkora_test_limit(${TEST_TIMEOUT} ${target})
  elseif(TEST_SHARDS)
    math(EXPR last "${TEST_SHARDS} - 1")
    foreach(index RANGE ${last})
      set(name ${target}-shard${index})
      add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
      set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${TEST_SHARDS};GTEST_SHARD_INDEX=${index}"
        ${threadedLabel}
        COST ${TEST_TIMEOUT})
      linkora_test_limit(${TEST_TIMEOUT} ${name})
    endforeach()
  else()
    # NO_PRETTY_VALUES: a case's CTest name is its gtest name, never the printed parameter,
    # which for a struct is its bytes (pointers among them): new with every build, and no
    # `ctest -R` could aim at it. Suites name their cases (ReadableTestName.h).
    gtest_discover_tests(${target}
      NO_PRETTY_VALUES
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${threadedLabel} TIMEOUT ${TEST_TIMEOUT})
    # The cases are known only when ctest lists the program, in the list variable the listing
    # sets (<target>_TESTS): the limits' hook stretches that list.
    set_property(GLOBAL APPEND PROPERTY LINKORA_TEST_LIST_LIMITS "${TEST_TIMEOUT}=${target}_TESTS")
  endif()
endfunction()

# A Python test (of the built program or of a tool), run from the calling folder with the
# program's folders in its environment; LABEL defaults to "program". SERIAL runs it with no
# other test beside it and labels it "alone" too: the test command runs those with its
# background build stopped. Not in a sanitizer tree, which builds only the threaded test
# programs.
function(linkora_add_program_run name)
  cmake_parse_arguments(RUN "SERIAL" "TIMEOUT" "COMMAND;LABEL" ${ARGN})
  if(LINKORA_SANITIZE)
    return()
  endif()
  if(NOT RUN_LABEL)
    set(RUN_LABEL program)
  endif()
  if(RUN_SERIAL)
    list(APPEND RUN_LABEL alone)
  endif()
  add_test(NAME ${name} COMMAND ${RUN_COMMAND} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  # LINKORA_TEST_NAME names the folder a home left behind goes to (tests/program/programrun.py).
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "LINKORA_BIN_DIR=${CMAKE_BINARY_DIR}/bin;LINKORA_SOURCE_DIR=${CMAKE_SOURCE_DIR};LINKORA_TEST_NAME=${name}"
    COST ${RUN_TIMEOUT}
    LABELS "${RUN_LABEL}"
    RUN_SERIAL ${RUN_SERIAL})
  linkora_test_limit(${RUN_TIMEOUT} ${name})
endfunction()

# linkora_test_limit(<seconds> <test>...): the tests' time limit (TIMEOUT) on an idle machine.
# A limit that stays fixed while the tests' own deadlines stretch on a busy machine stopped walks
# that were only slow, every step passed. So ctest stretches every limit given here as it starts,
# by the factor tests/program/timefactor.py works out then (the machine's load, or
# LINKORA_TEST_TIME_FACTOR if that is more), and hands that factor to each test, whose deadlines
# stretch by as much: the hook cmake/testlimits writes, which ctest reads after every test is
# defined (linkora_stretch_test_limits, called last in tests/CMakeLists.txt).
function(linkora_test_limit seconds)
  set_tests_properties(${ARGN} PROPERTIES TIMEOUT ${seconds})
  foreach(test ${ARGN})
    set_property(GLOBAL APPEND PROPERTY LINKORA_TEST_LIMITS "${seconds}=${test}")
  endforeach()
endfunction()

# Writes the hook that stretches the limits given with linkora_test_limit and the limits of the
# listed cases of linkora_add_test_program. Call it after the last test is added: ctest reads a
# folder's hooks before the tests the folder adds, so it is read from a folder of its own, the
# last one ctest visits.
function(linkora_stretch_test_limits)
  add_subdirectory(${CMAKE_SOURCE_DIR}/cmake/testlimits ${CMAKE_CURRENT_BINARY_DIR}/limits)
endfunction()
