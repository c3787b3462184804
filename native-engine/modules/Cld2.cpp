/*
 * Fetches CLD2's function table from its module by file and function name.
 */
#include "Cld2Functions.hpp"

namespace cv::cld2 {

const Functions& functions() { return module::table<Functions>(kModuleFile, kModuleFunction, "CLD2"); }

}  // namespace cv::cld2
