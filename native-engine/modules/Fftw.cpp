/*
 * Answers FFTW's table of functions, loading its module on first use.
 */
#include "FftwFunctions.hpp"

namespace cv::fftw {

const Functions& functions() { return module::table<Functions>(kModuleFile, kModuleFunction, "FFTW"); }

}  // namespace cv::fftw
