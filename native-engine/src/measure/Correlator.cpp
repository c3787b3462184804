#include "measure/Correlator.hpp"

#include "Fftw.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <thread>

#include "measure/FftwPlanner.hpp"

namespace cv {
namespace {

struct Plans {
  fftwf_plan forward;
  fftwf_plan inverse;
};

// Plans by length, made once per process and run on each correlator's own buffers
// (FFTW's new-array execution; every buffer comes from fftwf_alloc, so alignments match).
// Making a plan of 2^20 points costs several times its execution.
Plans plans_for(std::int64_t n) {
  // Kept for the life of the process on purpose: never destroyed, so the plans stay reachable.
  static auto& cache = *new std::map<std::int64_t, Plans>;
  std::lock_guard lock(fftw_planner());
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  float* real = fftwf_alloc_real(static_cast<std::size_t>(n));
  fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
  const int size = static_cast<int>(n);
  Plans p{fftwf_plan_dft_r2c_1d(size, real, spectrum, FFTW_ESTIMATE),
          fftwf_plan_dft_c2r_1d(size, spectrum, real, FFTW_ESTIMATE)};
  fftwf_free(real);
  fftwf_free(spectrum);
  cache.emplace(n, p);
  return p;
}

}  // namespace

Correlator::Correlator(std::int64_t minimum, bool sideBySide) : sideBySide_(sideBySide) {
  while (n_ < minimum) {
    n_ *= 2;
    ++log2_;
  }
  const auto bins = static_cast<std::size_t>(n_ / 2 + 1);
  x_ = fftwf_alloc_real(static_cast<std::size_t>(n_));
  y_ = fftwf_alloc_real(static_cast<std::size_t>(n_));
  out_ = fftwf_alloc_real(static_cast<std::size_t>(n_));
  spectrumX_ = fftwf_alloc_complex(bins);
  spectrumY_ = fftwf_alloc_complex(bins);
  std::memset(x_, 0, sizeof(float) * static_cast<std::size_t>(n_));
  std::memset(y_, 0, sizeof(float) * static_cast<std::size_t>(n_));
  const Plans p = plans_for(n_);
  forwardX_ = p.forward;
  inverse_ = p.inverse;
}

Correlator::~Correlator() {
  fftwf_free(x_);
  fftwf_free(y_);
  fftwf_free(out_);
  fftwf_free(spectrumX_);
  fftwf_free(spectrumY_);
}

const float* Correlator::correlate(bool weighted, double low, double high) {
  auto forward = static_cast<fftwf_plan>(forwardX_);
  auto* sx = static_cast<fftwf_complex*>(spectrumX_);
  auto* sy = static_cast<fftwf_complex*>(spectrumY_);
  // Executing one plan on two threads at once is safe in FFTW; each gives the same values
  // as it would alone.
  std::thread helper;
  if (sideBySide_) {
    try {
      helper = std::thread([&] { fftwf_execute_dft_r2c(forward, x_, sx); });
    } catch (...) {
      // No thread to be had: both transforms on this one.
    }
  }
  if (!helper.joinable()) fftwf_execute_dft_r2c(forward, x_, sx);
  fftwf_execute_dft_r2c(forward, y_, sy);
  if (helper.joinable()) helper.join();
  auto* X = reinterpret_cast<std::complex<float>*>(sx);
  const auto* Y = reinterpret_cast<const std::complex<float>*>(sy);
  const std::int64_t half = n_ / 2;
  if (weighted) {
    // Only bins inside the band are multiplied and weighed; the rest are cleared. A bin's
    // frequency i / n is exact (n is a power of two), so the band is the bins from ⌈low·n⌉ to
    // ⌊high·n⌋ (none when either end is not a number).
    const double n = static_cast<double>(n_);
    auto bin = [&](double v) { return static_cast<std::int64_t>(std::clamp(v, 0.0, static_cast<double>(half))); };
    std::int64_t first = 1, last = 0;
    if (low <= high) {
      first = std::max<std::int64_t>(1, bin(std::ceil(low * n)));
      last = std::min<std::int64_t>(half - 1, bin(std::floor(high * n)));
    }
    if (first > last) {
      first = half + 1;
      last = half;
    }
    std::fill(X, X + first, std::complex<float>{});
    std::fill(X + last + 1, X + half + 1, std::complex<float>{});
    for (std::int64_t i = first; i <= last; ++i) {
      X[i] = std::conj(X[i]) * Y[i];
      // The magnitude as glibc's hypotf computes it (the root of the double sum of squares),
      // without the call; values that are not finite take the library's own path.
      const float re = X[i].real();
      const float im = X[i].imag();
      const float magnitude =
          std::isfinite(re) && std::isfinite(im)
              ? static_cast<float>(std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im))
              : std::abs(X[i]);
      const float w = std::pow(magnitude, 0.75f);
      if (w > 1e-20f)
        X[i] /= w;
      else
        X[i] = 0;
    }
  } else {
    for (std::int64_t i = 0; i <= half; ++i) X[i] = std::conj(X[i]) * Y[i];
  }
  fftwf_execute_dft_c2r(static_cast<fftwf_plan>(inverse_), sx, out_);
  return out_;
}

}  // namespace cv
