/*
 * Answers PipeWire's table of functions, loading its module on first use.
 */
#include "PipeWireFunctions.hpp"

namespace cv::pipewire {

const Functions& functions() { return module::table<Functions>(kModuleFile, kModuleFunction, "PipeWire"); }

}  // namespace cv::pipewire
