#pragma once

#include "Module.hpp"

// libcurl's functions that the programs call, as one table of pointers, filled by the curl module
// (libcorvane-curl.so), which links libcurl, and read by curl's callers through Curl.hpp. Both
// sides are built from this one list, so the table's layout is theirs alike.

#include <curl/curl.h>

// X(name) for each function called.
#define CV_CURL_FUNCTIONS(X) \
  X(curl_easy_cleanup) \
  X(curl_easy_getinfo) \
  X(curl_easy_init) \
  X(curl_easy_perform) \
  X(curl_easy_setopt) \
  X(curl_easy_strerror) \
  X(curl_free) \
  X(curl_global_init) \
  X(curl_slist_append) \
  X(curl_slist_free_all) \
  X(curl_url) \
  X(curl_url_cleanup) \
  X(curl_url_get) \
  X(curl_url_set)

namespace cv::curl {

CV_MODULE_TABLE(CV_CURL_FUNCTIONS, "libcorvane-curl.so", "corvane_curl_functions")

}  // namespace cv::curl
