// The LAME module: the one shared object that links libmp3lame, loaded by Lame.cpp on the first call.
#include "LameFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::lame::Functions* corvane_lame_functions() {
  static const cv::lame::Functions table{CV_MODULE_TABLE_ADDRESSES(CV_LAME_FUNCTIONS)};
  return &table;
}
