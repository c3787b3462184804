# Libraries of the engine, found through pkg-config (Debian packages in deps.txt); FFmpeg comes
# through its module (modules/).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CV_SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(CV_FFTW REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(CV_PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
find_library(CV_LAME_LIBRARY mp3lame REQUIRED)
target_link_libraries(corvane-engine PUBLIC
  corvane-ffmpeg PkgConfig::CV_SOXR PkgConfig::CV_FFTW PkgConfig::CV_PIPEWIRE ${CV_LAME_LIBRARY})

# Guard real-time callbacks against locks and allocation in every build but releases
# and sanitizer builds (the sanitizers bring their own allocator).
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND NOT CORVANE_SANITIZE)
  target_compile_definitions(corvane-engine PUBLIC CORVANE_RT_GUARD)
endif()
