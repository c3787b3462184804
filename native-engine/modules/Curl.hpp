#pragma once

// libcurl for its callers (the Producer's web tools and local model, the model downloads), loaded
// on the first call rather than as a program starts: libcurl and the fifteen libraries under it
// (LDAP, Kerberos, SSH, RTMP...) cost every start of the studio a sixth of its dynamic loading,
// for transfers most starts never make. Include this in place of curl's header (it includes it)
// and call curl's functions by their names, as ever: each name below reaches the function through
// the table the curl module answers.

#include "CurlFunctions.hpp"

#define curl_easy_cleanup (*::cv::curl::functions().curl_easy_cleanup)
// curl.h makes these two type-checking macros under GCC; the table's entries take their place.
#undef curl_easy_getinfo
#undef curl_easy_setopt
#define curl_easy_getinfo (*::cv::curl::functions().curl_easy_getinfo)
#define curl_easy_init (*::cv::curl::functions().curl_easy_init)
#define curl_easy_perform (*::cv::curl::functions().curl_easy_perform)
#define curl_easy_setopt (*::cv::curl::functions().curl_easy_setopt)
#define curl_easy_strerror (*::cv::curl::functions().curl_easy_strerror)
#define curl_free (*::cv::curl::functions().curl_free)
#define curl_global_init (*::cv::curl::functions().curl_global_init)
#define curl_slist_append (*::cv::curl::functions().curl_slist_append)
#define curl_slist_free_all (*::cv::curl::functions().curl_slist_free_all)
#define curl_url (*::cv::curl::functions().curl_url)
#define curl_url_cleanup (*::cv::curl::functions().curl_url_cleanup)
#define curl_url_get (*::cv::curl::functions().curl_url_get)
#define curl_url_set (*::cv::curl::functions().curl_url_set)
