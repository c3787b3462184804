#include "TruePeak.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cv {
namespace {

// Zeroth-order modified Bessel function of the first kind, by its power series.
double bessel_i0(double z) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k <= 63; ++k) {
    double f = z / (2.0 * k);
    term *= f * f;
    sum += term;
    if (term < 1e-17 * sum) break;
  }
  return sum;
}

}  // namespace

TruePeak::TruePeak() {
  const double norm = bessel_i0(9.0);
  const double phases[3] = {0.25, 0.5, 0.75};
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < 32; ++i) {
      double t = i - 16 + phases[p];
      double pt = std::numbers::pi * t;
      double r = t / 16.0;
      double window = bessel_i0(9.0 * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
      taps[p * 32 + i] = std::sin(pt) / pt * window;
    }
  }
  for (int i = 0; i < 16; ++i) {
    halfTaps[i] = static_cast<float>(taps[32 + i]);
    even[i] = static_cast<float>(0.5 * (taps[i] + taps[31 - i]));
    odd[i] = static_cast<float>(0.5 * (taps[i] - taps[31 - i]));
  }
  // The taps as the detector applies them: each pair of mirrored samples once per tap.
  double quarter = 0, half = 0;
  for (int i = 0; i < 16; ++i) {
    quarter += std::fabs(static_cast<double>(even[i]) + odd[i]) + std::fabs(static_cast<double>(even[i]) - odd[i]);
    half += 2.0 * std::fabs(static_cast<double>(halfTaps[i]));
  }
  boundGain = static_cast<float>(std::max({1.0, quarter, half}) * (1.0 + 1e-4));
}

}  // namespace cv
