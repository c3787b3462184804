// The FFTW module: the one shared object that links FFTW, loaded by Fftw.cpp on the first call.
#include "FftwFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::fftw::Functions* corvane_fftw_functions() {
  static const cv::fftw::Functions table{CV_MODULE_TABLE_ADDRESSES(CV_FFTW_FUNCTIONS)};
  return &table;
}
