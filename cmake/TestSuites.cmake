# corvane_test_suites(target LABELS label [ENVIRONMENT var=value...] WORKING_DIRECTORY dir)
# Makes every test suite of a GoogleTest program a CTest test named "<target>.<Suite>", which runs
# that suite's cases in one process (--gtest_filter=Suite.*). A process of a studio test program
# takes a third of a second to start, most of it the loader binding the few hundred libraries
# FFmpeg, OpenCV and Qt bring; one process per case spent minutes of the suite on that alone.
#
# The suites are listed when CTest starts, once the program is newer than the list it keeps
# (<target>_suites.cmake in the build folder), as GoogleTest's own discovery does. A run whose every
# case skipped exits with 77 (the test mains' CorvaneTesting::runAllTests), which CTest reports as
# skipped; a run where some passed and some skipped passes, and says which skipped.
#
# Included by CTest with CORVANE_SUITES_PROGRAM set, the file lists the program's suites instead.
if(NOT CORVANE_SUITES_PROGRAM)
  function(corvane_test_suites target)
    cmake_parse_arguments(S "" "WORKING_DIRECTORY" "LABELS;ENVIRONMENT" ${ARGN})
    set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    string(JOIN "\n" content
      "set(CORVANE_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])"
      "set(CORVANE_SUITES_TARGET [==[${target}]==])"
      "set(CORVANE_SUITES_LIST [==[${list}]==])"
      "set(CORVANE_SUITES_DIRECTORY [==[${S_WORKING_DIRECTORY}]==])"
      "set(CORVANE_SUITES_LABELS [==[${S_LABELS}]==])"
      "set(CORVANE_SUITES_ENVIRONMENT [==[${S_ENVIRONMENT}]==])"
      "set(CORVANE_SUITES_INCLUDE [==[${include}]==])"
      "set(CORVANE_TEST_HOMES [==[${CORVANE_TEST_HOMES}]==])"
      "set(CORVANE_TEST_SHARED [==[${CORVANE_TEST_SHARED}]==])"
      "include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestHomes.cmake]==])"
      "include([==[${CMAKE_CURRENT_FUNCTION_LIST_FILE}]==])"
      "")
    file(GENERATE OUTPUT ${include} CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
  endfunction()
  return()
endif()

if(NOT EXISTS "${CORVANE_SUITES_PROGRAM}")
  # Not built: a test that fails and says so, rather than none.
  add_test("${CORVANE_SUITES_TARGET}.NOT_BUILT" "${CORVANE_SUITES_PROGRAM}")
  return()
endif()

# Listed again when the program or what the list is made from (its include above) changed.
if(NOT EXISTS "${CORVANE_SUITES_LIST}" OR "${CORVANE_SUITES_PROGRAM}" IS_NEWER_THAN "${CORVANE_SUITES_LIST}"
   OR "${CORVANE_SUITES_INCLUDE}" IS_NEWER_THAN "${CORVANE_SUITES_LIST}")
  execute_process(COMMAND "${CORVANE_SUITES_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${CORVANE_SUITES_DIRECTORY}"
    TIMEOUT 120
    RESULT_VARIABLE listed OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${CORVANE_SUITES_PROGRAM} --gtest_list_tests failed (${listed}):\n${listing}${listing_errors}")
  endif()
  # "Suite." then its cases indented ("  Case"); typed and value-parameterised ones carry a comment
  # after the name ("Prefix/Suite/0.  # TypeParam = int"). Disabled suites and cases are left out.
  set(suites "")
  set(suite "")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "(^|/)DISABLED_")
        set(suite "")
      endif()
    elseif(suite AND line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      list(APPEND suites "${suite}")
      set(suite "")
    endif()
  endforeach()
  set(tests "")
  foreach(suite IN LISTS suites)
    set(name "${CORVANE_SUITES_TARGET}.${suite}")
    # Each suite a home of its own (cmake/TestHomes.cmake), made whenever CTest reads the list.
    corvane_test_home("${name}" home_environment home)
    string(APPEND tests
      "file(MAKE_DIRECTORY [==[${home}]==])\n"
      "add_test([==[${name}]==] [==[${CORVANE_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES SKIP_RETURN_CODE 77"
      " WORKING_DIRECTORY [==[${CORVANE_SUITES_DIRECTORY}]==] LABELS [==[${CORVANE_SUITES_LABELS}]==]"
      " ENVIRONMENT_MODIFICATION [==[${home_environment}]==]")
    if(CORVANE_SUITES_ENVIRONMENT)
      string(APPEND tests " ENVIRONMENT [==[${CORVANE_SUITES_ENVIRONMENT}]==]")
    endif()
    string(APPEND tests ")\n")
  endforeach()
  file(WRITE "${CORVANE_SUITES_LIST}" "${tests}")
endif()
include("${CORVANE_SUITES_LIST}")
