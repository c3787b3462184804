/*
 * Answers libzip's table of functions, loading its module on first use.
 */
#include "ZipFunctions.hpp"

namespace cv::zip {

const Functions& functions() { return module::table<Functions>(kModuleFile, kModuleFunction, "libzip"); }

}  // namespace cv::zip
