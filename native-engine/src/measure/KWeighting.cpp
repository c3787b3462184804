#include "KWeighting.hpp"

#include "VectorLevel.hpp"

namespace cv {
namespace {

constexpr int kGroupFrames = KWeighting::kGroup;

// The shelf and high-pass outputs of eight frames from the given state, by the sections themselves.
void k_sections_run(const Biquad& shelfSection, const Biquad& highPassSection, const KState& state, const double* in,
              double* shelfOut, double* out) {
  Biquad shelf = shelfSection, highPass = highPassSection;
  shelf.x1 = state.x1, shelf.x2 = state.x2, shelf.y1 = state.w1, shelf.y2 = state.w2;
  highPass.x1 = state.w1, highPass.x2 = state.w2, highPass.y1 = state.y1, highPass.y2 = state.y2;
  for (int i = 0; i < kGroupFrames; ++i) {
    shelfOut[i] = shelf(in[i]);
    out[i] = highPass(shelfOut[i]);
  }
}

// Each lane is one frame of the group, and every lane has the same operations in the same order,
// so any vector width gives the same values. The state's part is added last, in pairs, so that
// the chain from one group to the next is short. An input's weight is zero on the lanes before
// it; `fromPair` leaves out those of whole pairs of lanes before it, which only adds fewer
// zeros (for finite samples the same values), for the plain build, whose vectors hold two. Of
// the shelf's output only the group's last two frames are needed, as the next group's state.
template <bool fromPair>
[[gnu::always_inline]] inline void groups_in_lanes(const KWeighting& k, const float* const* in, std::uint32_t channels,
                                                   std::uint32_t groups, KState* states, double* sumK,
                                                   double* sumPlain) {
  constexpr int last = kGroupFrames - 2;  // the first of the shelf's lanes kept
  double accK[kGroupFrames], accPlain[kGroupFrames];
  for (int l = 0; l < kGroupFrames; ++l) accK[l] = sumK[l], accPlain[l] = sumPlain[l];
  KState s[2] = {states[0], channels > 1 ? states[1] : KState{}};
  for (std::uint32_t g = 0; g < groups; ++g) {
    for (std::uint32_t c = 0; c < channels; ++c) {
      const float* x = in[c] + static_cast<std::size_t>(g) * kGroupFrames;
      double in64[kGroupFrames], shelf[2], out[kGroupFrames];
      for (int l = 0; l < kGroupFrames; ++l) in64[l] = x[l];
      for (int l = 0; l < 2; ++l) shelf[l] = k.inputToShelf[0][last + l] * in64[0];
      for (int l = 0; l < kGroupFrames; ++l) out[l] = k.inputToOutput[0][l] * in64[0];
      for (int m = 1; m < kGroupFrames; ++m) {
        const double v = in64[m];
        for (int l = 0; l < 2; ++l) shelf[l] += k.inputToShelf[m][last + l] * v;
        for (int l = fromPair ? (m & ~1) : 0; l < kGroupFrames; ++l) out[l] += k.inputToOutput[m][l] * v;
      }
      const KState& st = s[c];
      for (int l = 0; l < 2; ++l) {
        const double fromInputs = k.stateToShelf[0][last + l] * st.x1 + k.stateToShelf[1][last + l] * st.x2;
        const double fromShelf = k.stateToShelf[2][last + l] * st.w1 + k.stateToShelf[3][last + l] * st.w2;
        shelf[l] += fromInputs + fromShelf;
      }
      for (int l = 0; l < kGroupFrames; ++l) {
        const double a = k.stateToOutput[0][l] * st.x1 + k.stateToOutput[1][l] * st.x2;
        const double b = k.stateToOutput[2][l] * st.w1 + k.stateToOutput[3][l] * st.w2;
        const double d = k.stateToOutput[4][l] * st.y1 + k.stateToOutput[5][l] * st.y2;
        out[l] += (a + b) + d;
        accK[l] += out[l] * out[l];
        accPlain[l] += in64[l] * in64[l];
      }
      s[c] = KState{in64[7], in64[6], shelf[1], shelf[0], out[7], out[6]};
    }
  }
  states[0] = s[0];
  if (channels > 1) states[1] = s[1];
  for (int l = 0; l < kGroupFrames; ++l) sumK[l] = accK[l], sumPlain[l] = accPlain[l];
}

// The kernels below are built at -O2 whatever the build's level: at -O3 GCC unrolls the lanes'
// loops before it vectorises them and leaves them scalar, and the meter took twice as long in a
// release build.
using GroupsFunction = void (*)(const KWeighting&, const float* const*, std::uint32_t, std::uint32_t, KState*, double*,
                                double*);

#if defined(__x86_64__)
[[gnu::target("avx512f"), gnu::optimize("O2", "fp-contract=off")]] void groups_avx512(
    const KWeighting& k, const float* const* in, std::uint32_t channels, std::uint32_t groups, KState* states,
    double* sumK, double* sumPlain) {
  groups_in_lanes<false>(k, in, channels, groups, states, sumK, sumPlain);
}

[[gnu::target("avx2"), gnu::optimize("O2", "fp-contract=off")]] void groups_avx2(const KWeighting& k, const float* const* in,
                                                                           std::uint32_t channels, std::uint32_t groups,
                                                                           KState* states, double* sumK,
                                                                           double* sumPlain) {
  groups_in_lanes<false>(k, in, channels, groups, states, sumK, sumPlain);
}
#endif

[[gnu::optimize("O2", "fp-contract=off")]] void groups_plain(const KWeighting& k, const float* const* in,
                                                       std::uint32_t channels, std::uint32_t groups, KState* states,
                                                       double* sumK, double* sumPlain) {
  groups_in_lanes<true>(k, in, channels, groups, states, sumK, sumPlain);
}

#if defined(__x86_64__)
const GroupsFunction groups_of = for_this_processor(groups_avx512, groups_avx2, groups_plain);
#else
const GroupsFunction groups_of = groups_plain;
#endif

}  // namespace

KWeighting::KWeighting(const Biquad& shelf, const Biquad& highPass) {
  const double zeros[kGroupFrames] = {};
  double shelfOut[kGroupFrames], out[kGroupFrames];
  for (int m = 0; m < kGroupFrames; ++m) {
    double impulse[kGroupFrames] = {};
    impulse[m] = 1.0;
    k_sections_run(shelf, highPass, KState{}, impulse, shelfOut, out);
    for (int l = 0; l < kGroupFrames; ++l) inputToShelf[m][l] = shelfOut[l], inputToOutput[m][l] = out[l];
  }
  for (int j = 0; j < 6; ++j) {
    KState state;
    double* const fields[6] = {&state.x1, &state.x2, &state.w1, &state.w2, &state.y1, &state.y2};
    *fields[j] = 1.0;
    k_sections_run(shelf, highPass, state, zeros, shelfOut, out);
    for (int l = 0; l < kGroupFrames; ++l) {
      if (j < 4) stateToShelf[j][l] = shelfOut[l];
      stateToOutput[j][l] = out[l];
    }
  }
}

void KWeighting::run(const float* const* in, std::uint32_t channels, std::uint32_t groups, KState* state, double* sumK,
                     double* sumPlain) const {
  groups_of(*this, in, channels, groups, state, sumK, sumPlain);
}

void KWeighting::runPlain(const float* const* in, std::uint32_t channels, std::uint32_t groups, KState* state,
                          double* sumK, double* sumPlain) const {
  groups_plain(*this, in, channels, groups, state, sumK, sumPlain);
}

}  // namespace cv
