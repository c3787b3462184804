/*
 * Answers libjpeg's table of functions, loading its module on first use.
 */
#include "JpegFunctions.hpp"

namespace cv::jpeg {

const Functions& functions() { return module::table<Functions>(kModuleFile, kModuleFunction, "libjpeg"); }

}  // namespace cv::jpeg
