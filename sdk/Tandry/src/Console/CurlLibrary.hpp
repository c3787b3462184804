#pragma once

#include "Tandry/Runtime/SystemLibrary.hpp"

#include <curl/curl.h>

#include <string>

namespace Tandry {

// The functions of libcurl that the console's curl capture and its recording session call, looked
// up when one of them is first used (see `Runtime::SystemLibrary`): a program that records none of
// its own transfers starts without mapping libcurl and the thirty libraries beneath it. A capture
// is handed handles the application made, so by then the library is in the process already.
// clang-format off
#define TANDRY_CURL_FUNCTIONS(X) \
  X(curl_easy_cleanup) X(curl_easy_getinfo) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_strerror) \
  X(curl_global_init) X(curl_multi_add_handle) X(curl_multi_cleanup) X(curl_multi_info_read) X(curl_multi_init) \
  X(curl_multi_perform) X(curl_multi_remove_handle) X(curl_multi_timeout) X(curl_slist_append) \
  X(curl_slist_free_all)
// clang-format on

struct CurlFunctions {
  TANDRY_CURL_FUNCTIONS(TANDRY_FUNCTION_SLOT)
};

// The functions, or nullptr when libcurl cannot be loaded, with why in `failure`.
inline const CurlFunctions* curlFunctions(std::string* failure = nullptr) {
  return Runtime::boundOnce<CurlFunctions>("libcurl.so.4", TANDRY_BIND_ALL(CurlFunctions, TANDRY_CURL_FUNCTIONS),
                                           failure);
}

// Only where `curlFunctions()` was found before, or a handle of the library's is at hand.
inline const CurlFunctions& curl() { return *curlFunctions(); }

}  // namespace Tandry
