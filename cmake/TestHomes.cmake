# Every test runs with a home of its own: HOME and the XDG base folders point into
# <build>/test-homes/<test>/, so that what the studio, the SDK, the tools and the programs they start
# keep in a home (settings, data folders, caches, the SDK's debug console) never lands in the home
# of whoever runs the suite, nor in another test's. Only the shared caches of outside tools stay
# where that user keeps them (cargo's and rustup's homes, npm's and pip's caches and settings, the
# Hugging Face cache, ccache, Mesa's shader cache), so that a test does not fetch or compile again
# what they hold; <build>/test-homes/shared.txt names them, and scripts/check fails where a run
# leaves anything else in the real home.
#
# Set with ENVIRONMENT_MODIFICATION, which no test sets itself: a test's own ENVIRONMENT (and a
# script's own XDG_DATA_HOME) still applies over what it does not name.
#
# corvane_test_home(NAME ENVIRONMENT HOME): the ENVIRONMENT_MODIFICATION entries of the test NAME,
# and its home folder. Also used by cmake/TestSuites.cmake when CTest lists a program's suites,
# with CORVANE_TEST_HOMES and CORVANE_TEST_SHARED handed over.
function(corvane_test_home name environment home)
  string(REGEX REPLACE "[^A-Za-z0-9._+-]" "_" folder "${name}")
  set(own ${CORVANE_TEST_HOMES}/${folder})
  set(${home} ${own} PARENT_SCOPE)
  set(${environment} "HOME=set:${own}" "XDG_CONFIG_HOME=set:${own}/.config" "XDG_DATA_HOME=set:${own}/.local/share"
    "XDG_CACHE_HOME=set:${own}/.cache" "XDG_STATE_HOME=set:${own}/.local/state" ${CORVANE_TEST_SHARED} PARENT_SCOPE)
endfunction()
if(CORVANE_SUITES_PROGRAM)
  return()
endif()

set(CORVANE_TEST_HOMES ${CMAKE_BINARY_DIR}/test-homes)
# CORVANE_TEST_SHARED: the shared caches and settings as the configuring user's tools find them.
function(corvane_test_shared)
  set(real_home $ENV{HOME})
  set(real_cache $ENV{XDG_CACHE_HOME})
  if(NOT real_cache)
    set(real_cache ${real_home}/.cache)
  endif()
  set(real_config $ENV{XDG_CONFIG_HOME})
  if(NOT real_config)
    set(real_config ${real_home}/.config)
  endif()
  set(shared "")
  set(shared_paths "")
  macro(corvane_shared variable default)
    set(value $ENV{${variable}})
    if(NOT value)
      set(value ${default})
    endif()
    if(value)
      list(APPEND shared "${variable}=set:${value}")
      list(APPEND shared_paths "${value}")
    endif()
  endmacro()
  # Settings files are handed over only where they exist: the tools' own defaults are in the new home.
  macro(corvane_shared_file variable)
    set(value $ENV{${variable}})
    if(NOT value)
      foreach(candidate ${ARGN})
        if(EXISTS ${candidate})
          set(value ${candidate})
          break()
        endif()
      endforeach()
    endif()
    if(value)
      list(APPEND shared "${variable}=set:${value}")
    endif()
  endmacro()
  if(EXISTS ${real_home}/.cargo OR DEFINED ENV{CARGO_HOME})
    corvane_shared(CARGO_HOME ${real_home}/.cargo)
  endif()
  if(EXISTS ${real_home}/.rustup OR DEFINED ENV{RUSTUP_HOME})
    corvane_shared(RUSTUP_HOME ${real_home}/.rustup)
  endif()
  corvane_shared(npm_config_cache ${real_home}/.npm)
  corvane_shared_file(NPM_CONFIG_USERCONFIG ${real_home}/.npmrc)
  corvane_shared(PIP_CACHE_DIR ${real_cache}/pip)
  corvane_shared_file(PIP_CONFIG_FILE ${real_config}/pip/pip.conf ${real_home}/.pip/pip.conf)
  corvane_shared(HF_HOME ${real_cache}/huggingface)
  corvane_shared(MESA_SHADER_CACHE_DIR ${real_cache}/mesa_shader_cache)
  find_program(CORVANE_CCACHE ccache)
  if(CORVANE_CCACHE)
    execute_process(COMMAND ${CORVANE_CCACHE} -k cache_dir OUTPUT_VARIABLE ccache_dir OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE ccache_failed)
    if(NOT ccache_failed AND ccache_dir)
      corvane_shared(CCACHE_DIR ${ccache_dir})
    endif()
  endif()
  set(CORVANE_TEST_SHARED "${shared}" PARENT_SCOPE)
  list(JOIN shared_paths "\n" shared_paths)
  file(WRITE ${CORVANE_TEST_HOMES}/shared.txt "${shared_paths}\n")
endfunction()
corvane_test_shared()

# add_test as CMake's own, then the test's home. Each argument is handed on as it was given (a
# semicolon or an empty argument included).
function(add_test)
  set(call "_add_test(")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 0 ${last})
    if("${ARGV${i}}" MATCHES "]==]")
      message(FATAL_ERROR "add_test: an argument holds ]==], which cannot be handed on: ${ARGV${i}}")
    endif()
    string(APPEND call " [==[${ARGV${i}}]==]")
  endforeach()
  cmake_language(EVAL CODE "${call})")
  set(name ${ARGV0})
  if(ARGV0 STREQUAL "NAME")
    set(name ${ARGV1})
  endif()
  corvane_test_home(${name} environment home)
  file(MAKE_DIRECTORY ${home})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "${environment}")
endfunction()
