# Libraries of the engine (Debian packages in deps.txt), each through its module (modules/): FFmpeg,
# LAME, soxr, FFTW and PipeWire are loaded on the engine's first call into them.
target_link_libraries(corvane-engine PUBLIC corvane-ffmpeg corvane-soxr corvane-fftw corvane-pipewire corvane-lame)

# Guard real-time callbacks against locks and allocation in every build but releases
# and sanitizer builds (the sanitizers bring their own allocator).
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND NOT CORVANE_SANITIZE)
  target_compile_definitions(corvane-engine PUBLIC CORVANE_RT_GUARD)
endif()
