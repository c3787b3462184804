/*
 * Answers FFmpeg's table of functions, loading its module on first use.
 */
#include "FfmpegFunctions.hpp"

namespace cv::ffmpeg {

const Functions& functions() { return module::table<Functions>(kModuleFile, kModuleFunction, "FFmpeg"); }

}  // namespace cv::ffmpeg
