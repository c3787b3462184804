#pragma once

// libjpeg for its caller (the studio's cover writer), loaded on the first call rather than as a
// program starts, which writes no JPEG. Include this in place of libjpeg's header (it includes it)
// and call libjpeg's functions by their names, as ever: each name below reaches the function
// through the table the JPEG module answers, from libjpeg's own macros too (jpeg_create_compress
// is jpeg_CreateCompress). Qt's image plugin, which reads JPEG pictures, links libjpeg by itself.

#include "JpegFunctions.hpp"

#define jpeg_CreateCompress (*::cv::jpeg::functions().jpeg_CreateCompress)
#define jpeg_destroy_compress (*::cv::jpeg::functions().jpeg_destroy_compress)
#define jpeg_finish_compress (*::cv::jpeg::functions().jpeg_finish_compress)
#define jpeg_mem_dest (*::cv::jpeg::functions().jpeg_mem_dest)
#define jpeg_set_defaults (*::cv::jpeg::functions().jpeg_set_defaults)
#define jpeg_set_quality (*::cv::jpeg::functions().jpeg_set_quality)
#define jpeg_start_compress (*::cv::jpeg::functions().jpeg_start_compress)
#define jpeg_std_error (*::cv::jpeg::functions().jpeg_std_error)
#define jpeg_write_scanlines (*::cv::jpeg::functions().jpeg_write_scanlines)
