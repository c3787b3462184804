/*
 * Answers libsoxr's table of functions, loading its module on first use.
 */
#include "SoxrFunctions.hpp"

namespace cv::soxr {

const Functions& functions() { return module::table<Functions>(kModuleFile, kModuleFunction, "libsoxr"); }

}  // namespace cv::soxr
