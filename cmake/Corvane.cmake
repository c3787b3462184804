# Shared settings for every target of the project.
include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

function(corvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# corvane_add_tests(NAME name LABEL label SOURCES ... LIBS ... [PRECOMPILED set])
# One GoogleTest program per module; each test case becomes a CTest test with the module's label.
# Its sources are compiled with the set of precompiled headers that suits what it uses
# (corvane_precompiled_for in Precompiled.cmake) unless PRECOMPILED names one.
function(corvane_add_tests)
  cmake_parse_arguments(T "" "NAME;LABEL;PRECOMPILED" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  corvane_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_PRECOMPILED)
    corvane_precompiled(${T_NAME} ${T_PRECOMPILED})
  else()
    corvane_precompiled_for(${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endfunction()
