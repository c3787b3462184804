#pragma once

#include "Module.hpp"

// FFmpeg's functions that the programs call, as one table of pointers, filled by the FFmpeg
// module (libcorvane-ffmpeg.so), which links FFmpeg, and read by FFmpeg's callers through
// Ffmpeg.hpp. Both sides are built from this one list, so the table's layout is theirs alike.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// A stream's side data (its display matrix) lies in its codec parameters from FFmpeg 6.1, where
// av_stream_get_side_data is deprecated; before, only that function reads it.
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 29, 100)
#define CV_FFMPEG_CODED_SIDE_DATA 1
#define CV_FFMPEG_SIDE_DATA(X) X(av_packet_side_data_get)
#else
#define CV_FFMPEG_CODED_SIDE_DATA 0
#define CV_FFMPEG_SIDE_DATA(X) X(av_stream_get_side_data)
#endif

// X(name) for each function called.
#define CV_FFMPEG_FUNCTIONS(X) \
  CV_FFMPEG_SIDE_DATA(X) \
  X(av_channel_layout_copy) \
  X(av_channel_layout_default) \
  X(av_channel_layout_uninit) \
  X(av_dict_free) \
  X(av_dict_get) \
  X(av_dict_set) \
  X(av_display_rotation_get) \
  X(av_find_best_stream) \
  X(av_frame_alloc) \
  X(av_frame_free) \
  X(av_frame_get_buffer) \
  X(av_frame_make_writable) \
  X(av_frame_unref) \
  X(av_free) \
  X(av_freep) \
  X(av_interleaved_write_frame) \
  X(av_log_set_level) \
  X(av_malloc) \
  X(av_new_packet) \
  X(av_opt_set) \
  X(av_opt_set_int) \
  X(av_packet_alloc) \
  X(av_packet_free) \
  X(av_packet_ref) \
  X(av_packet_rescale_ts) \
  X(av_packet_unref) \
  X(av_read_frame) \
  X(av_sample_fmt_is_planar) \
  X(av_seek_frame) \
  X(av_strerror) \
  X(av_write_trailer) \
  X(avcodec_alloc_context3) \
  X(avcodec_find_encoder) \
  X(avcodec_find_encoder_by_name) \
  X(avcodec_free_context) \
  X(avcodec_open2) \
  X(avcodec_parameters_alloc) \
  X(avcodec_parameters_copy) \
  X(avcodec_parameters_free) \
  X(avcodec_parameters_from_context) \
  X(avcodec_parameters_to_context) \
  X(avcodec_receive_frame) \
  X(avcodec_receive_packet) \
  X(avcodec_send_frame) \
  X(avcodec_send_packet) \
  X(avformat_alloc_output_context2) \
  X(avformat_close_input) \
  X(avformat_find_stream_info) \
  X(avformat_free_context) \
  X(avformat_new_stream) \
  X(avformat_open_input) \
  X(avformat_write_header) \
  X(avio_alloc_context) \
  X(avio_closep) \
  X(avio_context_free) \
  X(avio_feof) \
  X(avio_flush) \
  X(avio_open) \
  X(avio_open2) \
  X(swr_alloc_set_opts2) \
  X(swr_convert) \
  X(swr_free) \
  X(swr_get_out_samples) \
  X(swr_init) \
  X(sws_freeContext) \
  X(sws_getCachedContext) \
  X(sws_getCoefficients) \
  X(sws_scale) \
  X(sws_setColorspaceDetails)

namespace cv::ffmpeg {

CV_MODULE_TABLE(CV_FFMPEG_FUNCTIONS, "libcorvane-ffmpeg.so", "corvane_ffmpeg_functions")

}  // namespace cv::ffmpeg
