#pragma once

// LAME for its caller (the engine's MP3 writer), loaded on the first call rather than as a program
// starts, which writes no MP3. Include this in place of LAME's header (it includes it) and call
// LAME's functions by their names, as ever: each name below reaches the function through the
// table the LAME module answers.

#include "LameFunctions.hpp"

#define lame_close (*::cv::lame::functions().lame_close)
#define lame_encode_buffer_ieee_float (*::cv::lame::functions().lame_encode_buffer_ieee_float)
#define lame_encode_buffer_interleaved_ieee_float (*::cv::lame::functions().lame_encode_buffer_interleaved_ieee_float)
#define lame_encode_flush (*::cv::lame::functions().lame_encode_flush)
#define lame_get_lametag_frame (*::cv::lame::functions().lame_get_lametag_frame)
#define lame_init (*::cv::lame::functions().lame_init)
#define lame_init_params (*::cv::lame::functions().lame_init_params)
#define lame_set_VBR (*::cv::lame::functions().lame_set_VBR)
#define lame_set_bWriteVbrTag (*::cv::lame::functions().lame_set_bWriteVbrTag)
#define lame_set_brate (*::cv::lame::functions().lame_set_brate)
#define lame_set_in_samplerate (*::cv::lame::functions().lame_set_in_samplerate)
#define lame_set_mode (*::cv::lame::functions().lame_set_mode)
#define lame_set_num_channels (*::cv::lame::functions().lame_set_num_channels)
#define lame_set_out_samplerate (*::cv::lame::functions().lame_set_out_samplerate)
#define lame_set_quality (*::cv::lame::functions().lame_set_quality)
