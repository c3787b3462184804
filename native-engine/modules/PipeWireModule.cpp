// The PipeWire module: the one shared object that links libpipewire, loaded by PipeWire.cpp on the
// first call.
#include "PipeWireFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::pipewire::Functions* corvane_pipewire_functions() {
  static const cv::pipewire::Functions table{CV_MODULE_TABLE_ADDRESSES(CV_PIPEWIRE_FUNCTIONS)};
  return &table;
}
