#pragma once
// 4x true-peak interpolation: a Kaiser-windowed sinc (beta 9, ±16 samples) at three phases.

namespace cv {

struct TruePeak {
  // Taps of phase 1/4, then 1/2, then 3/4; 32 each.
  double taps[96];
  // Derived for the detector, in single precision: the first half of the (symmetric) phase-1/2
  // taps, and the symmetric and antisymmetric halves of the phase-1/4 taps.
  float halfTaps[16], even[16], odd[16];
  // At least the largest magnitude a detector value can have for samples of magnitude 1: the
  // largest sum of a phase's tap magnitudes, with room for the single-precision rounding.
  float boundGain;
  TruePeak();
};

}  // namespace cv
