#pragma once

#include "Module.hpp"

// LAME's functions that the programs call, as one table of pointers, filled by the LAME module
// (libcorvane-lame.so), which links libmp3lame, and read by LAME's callers through Lame.hpp. Both
// sides are built from this one list, so the table's layout is theirs alike.

#include <lame/lame.h>

// X(name) for each function called.
#define CV_LAME_FUNCTIONS(X) \
  X(lame_close) \
  X(lame_encode_buffer_ieee_float) \
  X(lame_encode_buffer_interleaved_ieee_float) \
  X(lame_encode_flush) \
  X(lame_get_lametag_frame) \
  X(lame_init) \
  X(lame_init_params) \
  X(lame_set_VBR) \
  X(lame_set_bWriteVbrTag) \
  X(lame_set_brate) \
  X(lame_set_in_samplerate) \
  X(lame_set_mode) \
  X(lame_set_num_channels) \
  X(lame_set_out_samplerate) \
  X(lame_set_quality)

namespace cv::lame {

CV_MODULE_TABLE(CV_LAME_FUNCTIONS, "libcorvane-lame.so", "corvane_lame_functions")

}  // namespace cv::lame
