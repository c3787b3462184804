// The FFmpeg module: the one shared object that links FFmpeg, loaded by Ffmpeg.cpp on the first call.
#include "FfmpegFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::ffmpeg::Functions* corvane_ffmpeg_functions() {
  static const cv::ffmpeg::Functions table{
#define CV_FFMPEG_ADDRESS(name) &::name,
      CV_FFMPEG_FUNCTIONS(CV_FFMPEG_ADDRESS)
#undef CV_FFMPEG_ADDRESS
  };
  return &table;
}
