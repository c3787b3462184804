#pragma once

// libsoxr for its callers (the recorder's rate conversion of a device not at 48 kHz, the
// dictation's conversion to a recogniser's rate), loaded on the first call rather than as a
// program starts, which converts nothing. Include this in place of soxr's header (it includes it)
// and call soxr's functions by their names, as ever: each name below reaches the function through
// the table the soxr module answers. Converters are made and run on the recorder's and the
// dictation's own threads, never on an audio callback, so the module is loaded on one of those.

#include "SoxrFunctions.hpp"

#define soxr_create (*::cv::soxr::functions().soxr_create)
#define soxr_delete (*::cv::soxr::functions().soxr_delete)
#define soxr_io_spec (*::cv::soxr::functions().soxr_io_spec)
#define soxr_process (*::cv::soxr::functions().soxr_process)
#define soxr_quality_spec (*::cv::soxr::functions().soxr_quality_spec)
