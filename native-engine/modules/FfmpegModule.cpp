// The FFmpeg module: the one shared object that links FFmpeg, loaded by Ffmpeg.cpp on the first call.
#include "FfmpegFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::ffmpeg::Functions* corvane_ffmpeg_functions() {
  static const cv::ffmpeg::Functions* const table = [] {
    // FFmpeg's decoders' and encoders' notes and statistics are not the programs' to print; their
    // errors are.
    av_log_set_level(AV_LOG_ERROR);
    static const cv::ffmpeg::Functions functions{CV_MODULE_TABLE_ADDRESSES(CV_FFMPEG_FUNCTIONS)};
    return &functions;
  }();
  return table;
}
