/*
 * Answers libcurl's table of functions, loading its module on first use.
 */
#include "CurlFunctions.hpp"

namespace cv::curl {

const Functions& functions() { return module::table<Functions>(kModuleFile, kModuleFunction, "libcurl"); }

}  // namespace cv::curl
