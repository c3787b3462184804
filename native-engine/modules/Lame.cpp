/*
 * Answers LAME's table of functions, loading its module on first use.
 */
#include "LameFunctions.hpp"

namespace cv::lame {

const Functions& functions() { return module::table<Functions>(kModuleFile, kModuleFunction, "LAME"); }

}  // namespace cv::lame
