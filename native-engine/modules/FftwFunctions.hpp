#pragma once

#include "Module.hpp"

// FFTW's functions (single precision) that the programs call, as one table of pointers, filled by
// the FFTW module (libcorvane-fftw.so), which links FFTW, and read by FFTW's callers through
// Fftw.hpp. Both sides are built from this one list, so the table's layout is theirs alike.

#include <fftw3.h>

// X(name) for each function called.
#define CV_FFTW_FUNCTIONS(X) \
  X(fftwf_alloc_complex) \
  X(fftwf_alloc_real) \
  X(fftwf_destroy_plan) \
  X(fftwf_execute) \
  X(fftwf_execute_dft_c2r) \
  X(fftwf_execute_dft_r2c) \
  X(fftwf_free) \
  X(fftwf_plan_dft_c2r_1d) \
  X(fftwf_plan_dft_r2c_1d)

namespace cv::fftw {

CV_MODULE_TABLE(CV_FFTW_FUNCTIONS, "libcorvane-fftw.so", "corvane_fftw_functions")

}  // namespace cv::fftw
