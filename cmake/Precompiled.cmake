# Precompiled headers shared between targets.
#
# The heavy outside headers (GoogleTest, Boost.Asio, nlohmann-json, Qt) are parsed once per set into
# a precompiled header that the targets of the set reuse, rather than once per source file. A set is
# held by a target of its own (corvane-pch-<set>), made with the usage requirements the set's users
# have, so that the compiler's flags agree and it takes the precompiled header; where they do not
# agree it says so (-Winvalid-pch, which CMake adds) and reads the headers as usual, so the result
# never changes.
#
# All of it only with -DCORVANE_PRECOMPILED_HEADERS=ON (or that variable in the environment when a
# build folder is first configured). Off by default: timed unit by unit on this project, the sets
# save test programs about 6% of their compiler time and cost libraries about 7% (loading a set
# takes about as long as parsing what of it a library unit includes), so a cold build with them is
# no cheaper.
#
#   corvane_precompiled_set(NAME set HEADERS <h>... [LIBS target...] [OPTIONS option...]
#                           [EXECUTABLE])
#     The set and its holder; LIBS give the include folders and definitions of its users, OPTIONS
#     compile options they add (-D_REENTRANT...). EXECUTABLE for sets that programs use (their
#     code is position-independent as a program's, -fPIE, where a library's is -fPIC). Made once:
#     later calls with the same name do nothing.
#   corvane_precompiled(target set)
#     The target's sources are compiled with the set's precompiled header (which they need not
#     include themselves). A target takes one set.
#
# Sets hold outside headers only: they rarely change, so the precompiled header is made again only
# when the flags change. The headers of a set are seen by every source of its users, so a set holds
# only headers its users include anyway.

# The environment variable of the same name gives the default, so that the build scripts and their
# variants (scripts/test, bench/build-cost.sh) can be run with it on.
set(corvane_precompiled_default OFF)
if(DEFINED ENV{CORVANE_PRECOMPILED_HEADERS})
  set(corvane_precompiled_default $ENV{CORVANE_PRECOMPILED_HEADERS})
endif()
option(CORVANE_PRECOMPILED_HEADERS "Compile with the shared sets of precompiled headers" ${corvane_precompiled_default})

# The standard headers most sources include.
set(CORVANE_PCH_STANDARD
  <algorithm> <array> <chrono> <cstdint> <cstring> <expected> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <set> <string> <string_view> <thread> <tuple> <utility> <variant> <vector>)
set(CORVANE_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)
# The backend client libraries' outside headers: Boost.Asio's coroutines under every asynchronous
# call, and nlohmann-json under every coder.
set(CORVANE_PCH_SDK
  <boost/asio/any_io_executor.hpp> <boost/asio/as_tuple.hpp> <boost/asio/awaitable.hpp>
  <boost/asio/bind_cancellation_slot.hpp> <boost/asio/cancellation_signal.hpp> <boost/asio/co_spawn.hpp>
  <boost/asio/error.hpp> <boost/asio/io_context.hpp> <boost/asio/post.hpp> <boost/asio/steady_timer.hpp>
  <boost/asio/strand.hpp> <boost/asio/this_coro.hpp> <boost/asio/use_awaitable.hpp>
  <boost/system/error_code.hpp> <boost/system/system_error.hpp> <nlohmann/json.hpp>)

function(corvane_precompiled_set)
  cmake_parse_arguments(P "EXECUTABLE" "NAME" "HEADERS;LIBS;OPTIONS" ${ARGN})
  set(holder corvane-pch-${P_NAME})
  if(TARGET ${holder})
    return()
  endif()
  add_library(${holder} OBJECT ${PROJECT_SOURCE_DIR}/cmake/PrecompiledSet.cpp)
  set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${holder} PRIVATE ${P_LIBS})
  # The warnings too: -Wpedantic changes what the compiler defines.
  corvane_warnings(${holder})
  target_compile_options(${holder} PRIVATE ${P_OPTIONS})
  target_precompile_headers(${holder} PRIVATE ${P_HEADERS})
  if(P_EXECUTABLE)
    set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${holder} PRIVATE -fPIE)
  endif()
endfunction()

function(corvane_precompiled target set)
  if(NOT CORVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  if(NOT TARGET corvane-pch-${set})
    message(FATAL_ERROR "corvane_precompiled(${target} ${set}): no set ${set}; corvane_precompiled_set makes it")
  endif()
  target_precompile_headers(${target} REUSE_FROM corvane-pch-${set})
endfunction()

# The Qt headers the application's areas include.
set(CORVANE_PCH_QT
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QGuiApplication> <QHash> <QList> <QObject>
  <QPointer> <QString> <QStringList> <QTimer> <QUrl> <QVariant> <QVariantMap> <QtQml/QQmlEngine>
  <QtQml/qqmlregistration.h> <QtQuick/QQuickItem> <QtQuick/QQuickWindow>)

# Whether a target uses a library, directly or through the libraries it links.
function(corvane_links_to target library result)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    # The name is enough: an imported library is seen only where it was found.
    if(current STREQUAL library)
      set(found TRUE)
      break()
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      if(aliased STREQUAL library)
        set(found TRUE)
        break()
      endif()
      set(current ${aliased})
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      # Generator expressions of imported targets ($<LINK_ONLY:...>) name the target inside.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link AND NOT link MATCHES "^\\$<" AND NOT link MATCHES "-NOTFOUND$")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# Whether the flags a target takes from what it links define _REENTRANT (-pthread or -D_REENTRANT).
function(corvane_defines_reentrant target result)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    get_target_property(type ${current} TYPE)
    # The target's own flags and links; of what it uses only what they pass on to their users.
    set(links "")
    set(flags "")
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
      get_target_property(own_options ${current} COMPILE_OPTIONS)
      get_target_property(own_definitions ${current} COMPILE_DEFINITIONS)
      list(APPEND flags ${own_options} ${own_definitions})
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    get_target_property(options ${current} INTERFACE_COMPILE_OPTIONS)
    get_target_property(definitions ${current} INTERFACE_COMPILE_DEFINITIONS)
    list(APPEND flags ${options} ${definitions})
    foreach(flag IN LISTS flags)
      if(flag MATCHES "(^|[;>:])(-pthread|-D_REENTRANT|_REENTRANT)(=1)?($|[;>])")
        set(found TRUE)
      endif()
    endforeach()
    foreach(link IN LISTS links interface)
      if(link AND NOT link MATCHES "^\\$<" AND NOT link MATCHES "-NOTFOUND$")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# corvane_precompiled_for(target): the target takes the set that suits what it uses, made if it is
# the first: a program's (with GoogleTest) or a library's; with the Qt headers if it uses Qt Quick;
# with the backend client's (Boost.Asio, nlohmann-json) if it uses Tandry; with _REENTRANT if the
# flags of what it uses define it. A program that uses Qt but not Qt Quick takes a set with
# GoogleTest alone.
# Call it where the libraries the target uses are found.
function(corvane_precompiled_for target)
  if(NOT CORVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  set(name "")
  set(headers ${CORVANE_PCH_STANDARD})
  set(libs "")
  set(options "")
  corvane_links_to(${target} Qt6::Quick quick)
  corvane_links_to(${target} Qt6::Core qt)
  if(quick)
    string(APPEND name -qt)
    list(APPEND headers ${CORVANE_PCH_QT})
    list(APPEND libs Qt6::Quick)
  elseif(qt)
    # Qt makes its users' code position-independent as a library's.
    string(APPEND name -qtcore)
    list(APPEND libs Qt6::Core)
  endif()
  corvane_links_to(${target} Tandry sdk)
  if(sdk)
    string(APPEND name -sdk)
    list(APPEND headers ${CORVANE_PCH_SDK})
    list(APPEND libs Tandry)
  endif()
  corvane_defines_reentrant(${target} reentrant)
  if(reentrant)
    # -pthread, and some libraries' flags (PipeWire's), define _REENTRANT, which the standard
    # headers look at.
    string(APPEND name -reentrant)
    list(APPEND options -D_REENTRANT)
  endif()
  set(kind "")
  if(type STREQUAL "EXECUTABLE")
    string(APPEND name -program)
    list(APPEND headers ${CORVANE_PCH_GTEST})
    list(APPEND libs GTest::gtest GTest::gmock)
    set(kind EXECUTABLE)
  endif()
  foreach(lib IN LISTS libs)
    if(NOT TARGET ${lib})
      # Not found where this is called: the target is compiled as it is.
      return()
    endif()
  endforeach()
  string(REGEX REPLACE "^-" "" name "${name}")
  if(name STREQUAL "")
    set(name plain)
  endif()
  corvane_precompiled_set(NAME ${name} HEADERS ${headers} LIBS ${libs} OPTIONS ${options} ${kind})
  corvane_precompiled(${target} ${name})
endfunction()

# corvane_precompiled_folder(folder [QT]): every library and program of a folder and the folders in
# it that has no precompiled header yet takes the set that suits it: with QT those that use Qt
# Quick (called where Qt is found), without it those that use Tandry and not Qt. Generated resource
# and QML cache objects are left as they are: they include little of it.
function(corvane_precompiled_target target)
  cmake_parse_arguments(F "QT" "" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$" OR reused OR own
     OR target MATCHES "^corvane-pch-")
    return()
  endif()
  if(F_QT)
    corvane_links_to(${target} Qt6::Quick wanted)
  elseif(target STREQUAL "Tandry")
    # The backend client library itself: a header of its own, the set's users link it.
    target_precompile_headers(Tandry PRIVATE ${CORVANE_PCH_STANDARD} ${CORVANE_PCH_SDK})
    return()
  else()
    corvane_links_to(${target} Tandry wanted)
    corvane_links_to(${target} Qt6::Core qt)
    if(qt)
      set(wanted FALSE)
    endif()
  endif()
  if(wanted)
    corvane_precompiled_for(${target})
  endif()
endfunction()
function(corvane_precompiled_folder folder)
  if(CORVANE_PRECOMPILED_HEADERS)
    corvane_each_target(${folder} corvane_precompiled_target ${ARGN})
  endif()
endfunction()
