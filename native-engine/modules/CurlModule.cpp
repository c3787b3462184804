// The curl module: the one shared object that links libcurl, loaded by Curl.cpp on the first call.
#include "CurlFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const cv::curl::Functions* corvane_curl_functions() {
  static const cv::curl::Functions table{CV_MODULE_TABLE_ADDRESSES(CV_CURL_FUNCTIONS)};
  return &table;
}
