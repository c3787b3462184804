# Libraries of the engine, found through pkg-config (Debian packages in deps.txt).
find_package(PkgConfig REQUIRED)
# FFmpeg: linked by its module alone (ffmpeg/), which every program loads on its first call.
pkg_check_modules(CV_FFMPEG REQUIRED IMPORTED_TARGET GLOBAL libavformat libavcodec libswresample libswscale libavutil)
pkg_check_modules(CV_SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(CV_FFTW REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(CV_PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
find_library(CV_LAME_LIBRARY mp3lame REQUIRED)
target_link_libraries(corvane-engine PUBLIC
  corvane-ffmpeg PkgConfig::CV_SOXR PkgConfig::CV_FFTW PkgConfig::CV_PIPEWIRE ${CV_LAME_LIBRARY})

# FFmpeg for the engine and the studio's video, clips and publishing (ffmpeg/Ffmpeg.hpp): its
# functions through one table, which the module, loaded by name on the first call, answers.
add_library(corvane-ffmpeg STATIC ffmpeg/Ffmpeg.cpp ffmpeg/Ffmpeg.hpp ffmpeg/FfmpegFunctions.hpp)
target_include_directories(corvane-ffmpeg PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/ffmpeg)
# FFmpeg's headers, not its libraries.
target_include_directories(corvane-ffmpeg SYSTEM PUBLIC ${CV_FFMPEG_INCLUDE_DIRS})
target_link_libraries(corvane-ffmpeg PRIVATE ${CMAKE_DL_LIBS})
corvane_warnings(corvane-ffmpeg)
add_library(corvane-ffmpeg-module MODULE ffmpeg/FfmpegModule.cpp ffmpeg/FfmpegFunctions.hpp)
set_target_properties(corvane-ffmpeg-module PROPERTIES PREFIX lib OUTPUT_NAME corvane-ffmpeg
  LIBRARY_OUTPUT_DIRECTORY ${CORVANE_MODULES_DIR} CXX_VISIBILITY_PRESET hidden)
target_link_libraries(corvane-ffmpeg-module PRIVATE PkgConfig::CV_FFMPEG)
# It calls nothing of the C library itself, which the linker would then leave out; a shared library
# of a package names it all the same (Debian's policy, checked by lintian).
target_link_options(corvane-ffmpeg-module PRIVATE -Wl,--push-state,--no-as-needed,-lc,--pop-state)
corvane_warnings(corvane-ffmpeg-module)
add_dependencies(corvane-ffmpeg corvane-ffmpeg-module)
include(GNUInstallDirs)
install(TARGETS corvane-ffmpeg-module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/corvane COMPONENT studio)

# Guard real-time callbacks against locks and allocation in every build but releases
# and sanitizer builds (the sanitizers bring their own allocator).
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND NOT CORVANE_SANITIZE)
  target_compile_definitions(corvane-engine PUBLIC CORVANE_RT_GUARD)
endif()
