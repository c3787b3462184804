# Shared settings for every target of the project.
include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

function(corvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# corvane_add_module(NAME name SOURCES ... LIBS ...): the module `libcorvane-<name>.so` (target
# corvane-<name>-module), a shared object that the programs load by name on its first use
# (native-engine/modules/Module.hpp), through their run path: the build's modules folder while
# building, the installed private library folder once installed. It links LIBS, which a start of
# the programs then never loads, and names the C library even where it calls nothing of it, as a
# packaged shared library must (Debian's policy, checked by lintian); the linker would leave it out.
function(corvane_add_module)
  cmake_parse_arguments(arg "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(target corvane-${arg_NAME}-module)
  add_library(${target} MODULE ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX lib OUTPUT_NAME corvane-${arg_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${CORVANE_MODULES_DIR})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${arg_LIBS})
  target_link_options(${target} PRIVATE -Wl,--push-state,--no-as-needed,-lc,--pop-state)
  corvane_warnings(${target})
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/corvane COMPONENT studio)
endfunction()

# corvane_add_tests(NAME name LABEL label SOURCES ... LIBS ... [PRECOMPILED set])
# One GoogleTest program per module; each of its test suites becomes a CTest test with the module's
# label (cmake/TestSuites.cmake).
# Its sources are compiled with the set of precompiled headers that suits what it uses
# (corvane_precompiled_for in Precompiled.cmake) unless PRECOMPILED names one.
function(corvane_add_tests)
  cmake_parse_arguments(T "" "NAME;LABEL;PRECOMPILED" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  corvane_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock corvane-test-main)
  if(T_PRECOMPILED)
    corvane_precompiled(${T_NAME} ${T_PRECOMPILED})
  else()
    corvane_precompiled_for(${T_NAME})
  endif()
  corvane_test_suites(${T_NAME} LABELS ${T_LABEL} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endfunction()

# corvane_each_target(folder command [args...]): calls command(target args...) for every target of
# a folder and the folders in it; the passes below, run once every module is read, go through it.
function(corvane_each_target folder command)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    cmake_language(CALL ${command} ${target} ${ARGN})
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    corvane_each_target(${sub} ${command} ${ARGN})
  endforeach()
endfunction()

# corvane_optimise_network(target...): libraries whose work is waiting on the network (the SDK and
# the backend's generated client) compile at -O1 rather than the build's -O2: their coroutines take
# a third less compiler time at -O1, and a request's time is the network's. A sanitizer build keeps
# its own level.
function(corvane_optimise_network)
  if(NOT CORVANE_SANITIZE)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
    endforeach()
  endif()
endfunction()

# corvane_optimise_tests(folder): the test programs of a folder and the folders in it (the
# programs that use GoogleTest) compile their own sources at -Og rather than the build's -O2,
# which takes a third less compiler time: they are built far more often than they run long, and
# the code they test is the libraries', which keep the build's level. The sanitizer build is at
# -Og throughout.
function(corvane_optimise_test target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    corvane_links_to(${target} GTest::gtest tests)
    if(tests)
      target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
    endif()
  endif()
endfunction()
function(corvane_optimise_tests folder)
  corvane_each_target(${folder} corvane_optimise_test)
endfunction()

# corvane_unity(folder): the libraries and programs of a folder and the folders in it compile their
# own sources together as one unit (CORVANE_UNITY_BATCH of them; 0 puts a target's sources in one
# unit, OFF compiles each alone), so that the headers they share, Qt, Asio, GoogleTest and the
# SDK's, are read and their templates made once a batch rather than once a file. Batches of 16 took
# a sixth less compiler time than batches of 8; batches of 64, the whole of nearly every target,
# take a quarter to a half less than 16 in the targets of more than 16 sources (the record area's
# library 74 against 38 s, the developer tool 45 against 26, the design library 39 against 26).
# Larger units need more memory each, and more of the files' helpers clash. Generated sources
# (the backend client's records, rcc's output, moc's for headers without a source of their own) are
# left out: they are large already, or they would clash. The QML documents' bytecode and type
# registrations are batched like the rest, and a class's moc output with the source that includes
# it ("moc_Name.cpp" at its end). A target whose sources cannot share a unit sets CORVANE_UNITY OFF.
set(CORVANE_UNITY_BATCH 64 CACHE STRING "Sources compiled together as one unit (0: a target's all, OFF: none)")
function(corvane_unity_target target)
  get_target_property(type ${target} TYPE)
  get_target_property(own ${target} CORVANE_UNITY)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" OR own STREQUAL "OFF")
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CORVANE_UNITY_BATCH})
  # A batch includes its sources, and GCC then takes each for a header: it warns of every coroutine
  # frame that holds a lambda or a type of the source's own (-Wsubobject-linkage). No source is
  # included anywhere else, so the warning says nothing here.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    # qmlcachegen's documents each keep to a namespace of their own, so they batch well, and
    # the QML type registrations include the headers their batch reads anyway.
    if(source MATCHES "^\\$<" OR source MATCHES "/\\.rcc/qmlcache/.*_qml\\.cpp$"
       OR source MATCHES "_qmltyperegistrations\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE full)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${full}" generated)
    if(generated OR source MATCHES "/generated/")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
function(corvane_unity folder)
  if(NOT CORVANE_UNITY_BATCH STREQUAL "OFF")
    corvane_each_target(${folder} corvane_unity_target)
  endif()
endfunction()

# corvane_qml_bytecode(folder): the QML modules of a folder and the folders in it keep their
# documents compiled to bytecode only, without qmlcachegen's C++ for each binding and function:
# that C++ took a tenth of a cold build, while the documents still load without being parsed.
function(corvane_qml_bytecode_target target)
  get_target_property(uri ${target} QT_QML_MODULE_URI)
  if(uri)
    set_property(TARGET ${target} APPEND PROPERTY QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  endif()
endfunction()
function(corvane_qml_bytecode folder)
  corvane_each_target(${folder} corvane_qml_bytecode_target)
endfunction()
