#pragma once

// FFTW for its callers (the engine's voice isolation and aligner), loaded on the first call rather
// than as a program starts: most starts make no spectrum, and each linked library costs every
// start its loading and relocation. Include this in place of FFTW's header (it includes it) and
// call FFTW's functions by their names, as ever: each name below reaches the function through the
// table the FFTW module answers. Each caller allocates its buffers with FFTW as it is made, so the
// module is loaded there, never at a plan's execution.

#include "FftwFunctions.hpp"

#define fftwf_alloc_complex (*::cv::fftw::functions().fftwf_alloc_complex)
#define fftwf_alloc_real (*::cv::fftw::functions().fftwf_alloc_real)
#define fftwf_destroy_plan (*::cv::fftw::functions().fftwf_destroy_plan)
#define fftwf_execute (*::cv::fftw::functions().fftwf_execute)
#define fftwf_execute_dft_c2r (*::cv::fftw::functions().fftwf_execute_dft_c2r)
#define fftwf_execute_dft_r2c (*::cv::fftw::functions().fftwf_execute_dft_r2c)
#define fftwf_free (*::cv::fftw::functions().fftwf_free)
#define fftwf_plan_dft_c2r_1d (*::cv::fftw::functions().fftwf_plan_dft_c2r_1d)
#define fftwf_plan_dft_r2c_1d (*::cv::fftw::functions().fftwf_plan_dft_r2c_1d)
