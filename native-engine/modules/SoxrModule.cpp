// The soxr module: the one shared object that links libsoxr, loaded by Soxr.cpp on the first call.
#include "SoxrFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::soxr::Functions* corvane_soxr_functions() {
  static const cv::soxr::Functions table{CV_MODULE_TABLE_ADDRESSES(CV_SOXR_FUNCTIONS)};
  return &table;
}
