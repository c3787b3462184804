#pragma once
// The K-weighting of BS.1770-4 (shelf, then high-pass) eight frames at a time, with the sums of
// squares the meter keeps. The two sections in cascade are a linear system, so the eight outputs
// of a group are fixed sums of the eight inputs and of the filter's state before the group
// (its last two inputs, shelf outputs and outputs): the weights of those sums are found once by
// running the sections themselves, and the eight outputs are then computed side by side instead
// of one after another.
#include <cstdint>

#include "Biquad.hpp"

namespace cv {

// One channel's filter state, as the direct-form sections keep it.
struct KState {
  double x1 = 0, x2 = 0;  // the last inputs
  double w1 = 0, w2 = 0;  // the last shelf outputs
  double y1 = 0, y2 = 0;  // the last outputs
};

struct KWeighting {
  static constexpr int kGroup = 8;
  // Weight of input m of the group ([m][lane]) and of each state value, on each output lane.
  alignas(64) double inputToShelf[kGroup][kGroup];
  alignas(64) double stateToShelf[4][kGroup];  // x1, x2, w1, w2
  alignas(64) double inputToOutput[kGroup][kGroup];
  alignas(64) double stateToOutput[6][kGroup];  // x1, x2, w1, w2, y1, y2

  // The weights of the given sections.
  KWeighting(const Biquad& shelf, const Biquad& highPass);
  KWeighting() : KWeighting(k_weighting_shelf(), k_weighting_high_pass()) {}

  // Filters `groups` groups of eight frames of each of `channels` planar channels, from `in[c]`,
  // adding each lane's squared outputs (summed over the channels) to sumK[lane] and its squared
  // inputs to sumPlain[lane]. Every processor gives the same values (no fused multiply-add).
  void run(const float* const* in, std::uint32_t channels, std::uint32_t groups, KState* state, double* sumK,
           double* sumPlain) const;
  // The same without the wide-vector builds (for tests: their values must agree).
  void runPlain(const float* const* in, std::uint32_t channels, std::uint32_t groups, KState* state, double* sumK,
                double* sumPlain) const;
};

}  // namespace cv
