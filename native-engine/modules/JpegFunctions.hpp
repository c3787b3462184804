#pragma once

#include "Module.hpp"

// libjpeg's functions that the programs call, as one table of pointers, filled by the JPEG module
// (libcorvane-jpeg.so), which links libjpeg, and read by libjpeg's callers through Jpeg.hpp. Both
// sides are built from this one list, so the table's layout is theirs alike.

// jpeglib.h needs FILE declared before it.
#include <cstdio>

#include <jpeglib.h>

// X(name) for each function called.
#define CV_JPEG_FUNCTIONS(X) \
  X(jpeg_CreateCompress) \
  X(jpeg_destroy_compress) \
  X(jpeg_finish_compress) \
  X(jpeg_mem_dest) \
  X(jpeg_set_defaults) \
  X(jpeg_set_quality) \
  X(jpeg_start_compress) \
  X(jpeg_std_error) \
  X(jpeg_write_scanlines)

namespace cv::jpeg {

CV_MODULE_TABLE(CV_JPEG_FUNCTIONS, "libcorvane-jpeg.so", "corvane_jpeg_functions")

}  // namespace cv::jpeg
