#pragma once

#include "Module.hpp"

// libzip's functions that the programs call, as one table of pointers, filled by the zip module
// (libcorvane-zip.so), which links libzip, and read by libzip's callers through Zip.hpp. Both
// sides are built from this one list, so the table's layout is theirs alike.

#include <zip.h>

// X(name) for each function called.
#define CV_ZIP_FUNCTIONS(X) \
  X(zip_discard) \
  X(zip_error_fini) \
  X(zip_error_init) \
  X(zip_fclose) \
  X(zip_fopen) \
  X(zip_fread) \
  X(zip_open_from_source) \
  X(zip_source_buffer_create) \
  X(zip_source_free) \
  X(zip_stat) \
  X(zip_stat_init)

namespace cv::zip {

CV_MODULE_TABLE(CV_ZIP_FUNCTIONS, "libcorvane-zip.so", "corvane_zip_functions")

}  // namespace cv::zip
