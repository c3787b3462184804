#include "measure/Correlator.hpp"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <mutex>

#include "measure/FftwPlanner.hpp"

namespace cv {

Correlator::Correlator(std::int64_t minimum) {
  while (n_ < minimum) {
    n_ *= 2;
    ++log2_;
  }
  const auto bins = static_cast<std::size_t>(n_ / 2 + 1);
  x_ = fftwf_alloc_real(static_cast<std::size_t>(n_));
  y_ = fftwf_alloc_real(static_cast<std::size_t>(n_));
  out_ = fftwf_alloc_real(static_cast<std::size_t>(n_));
  auto* sx = fftwf_alloc_complex(bins);
  auto* sy = fftwf_alloc_complex(bins);
  spectrumX_ = sx;
  spectrumY_ = sy;
  std::memset(x_, 0, sizeof(float) * static_cast<std::size_t>(n_));
  std::memset(y_, 0, sizeof(float) * static_cast<std::size_t>(n_));
  std::lock_guard lock(fftw_planner());
  const int n = static_cast<int>(n_);
  forwardX_ = fftwf_plan_dft_r2c_1d(n, x_, sx, FFTW_ESTIMATE);
  forwardY_ = fftwf_plan_dft_r2c_1d(n, y_, sy, FFTW_ESTIMATE);
  inverse_ = fftwf_plan_dft_c2r_1d(n, sx, out_, FFTW_ESTIMATE);
}

Correlator::~Correlator() {
  {
    std::lock_guard lock(fftw_planner());
    fftwf_destroy_plan(static_cast<fftwf_plan>(forwardX_));
    fftwf_destroy_plan(static_cast<fftwf_plan>(forwardY_));
    fftwf_destroy_plan(static_cast<fftwf_plan>(inverse_));
  }
  fftwf_free(x_);
  fftwf_free(y_);
  fftwf_free(out_);
  fftwf_free(spectrumX_);
  fftwf_free(spectrumY_);
}

const float* Correlator::correlate(bool weighted, double low, double high) {
  fftwf_execute(static_cast<fftwf_plan>(forwardX_));
  fftwf_execute(static_cast<fftwf_plan>(forwardY_));
  auto* X = reinterpret_cast<std::complex<float>*>(spectrumX_);
  const auto* Y = reinterpret_cast<const std::complex<float>*>(spectrumY_);
  const std::int64_t half = n_ / 2;
  for (std::int64_t i = 0; i <= half; ++i) X[i] = std::conj(X[i]) * Y[i];
  if (weighted) {
    X[0] = 0;
    X[half] = 0;
    for (std::int64_t i = 1; i < half; ++i) {
      const double f = static_cast<double>(i) / static_cast<double>(n_);
      const float w = std::pow(std::abs(X[i]), 0.75f);
      if (low <= f && f <= high && w > 1e-20f)
        X[i] /= w;
      else
        X[i] = 0;
    }
  }
  fftwf_execute(static_cast<fftwf_plan>(inverse_));
  return out_;
}

}  // namespace cv
