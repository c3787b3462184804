// The JPEG module: the one shared object that links libjpeg, loaded by Jpeg.cpp on the first call.
#include "JpegFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::jpeg::Functions* corvane_jpeg_functions() {
  static const cv::jpeg::Functions table{CV_MODULE_TABLE_ADDRESSES(CV_JPEG_FUNCTIONS)};
  return &table;
}
