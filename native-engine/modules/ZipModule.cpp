// The zip module: the one shared object that links libzip, loaded by Zip.cpp on the first call.
#include "ZipFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::zip::Functions* corvane_zip_functions() {
  static const cv::zip::Functions table{CV_MODULE_TABLE_ADDRESSES(CV_ZIP_FUNCTIONS)};
  return &table;
}
