#pragma once

#include "Module.hpp"

// libsoxr's functions that the programs call, as one table of pointers, filled by the soxr module
// (libcorvane-soxr.so), which links libsoxr, and read by soxr's callers through Soxr.hpp. Both
// sides are built from this one list, so the table's layout is theirs alike.

#include <soxr.h>

// X(name) for each function called.
#define CV_SOXR_FUNCTIONS(X) \
  X(soxr_create) \
  X(soxr_delete) \
  X(soxr_io_spec) \
  X(soxr_process) \
  X(soxr_quality_spec)

namespace cv::soxr {

CV_MODULE_TABLE(CV_SOXR_FUNCTIONS, "libcorvane-soxr.so", "corvane_soxr_functions")

}  // namespace cv::soxr
