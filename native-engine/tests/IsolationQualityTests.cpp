// The isolation job on speech (espeak-ng) in noise, scored against the clean voice: SNR
// after the best single gain, segmental SNR and log-spectral distance, beside ffmpeg's
// afftdn on the same input. The floors sit well below what the quality benchmark
// (bench/engine/engine_isolate_quality.sh) reports, so only a real loss trips them.
#include <gtest/gtest.h>

#include <cmath>

#include "IsolationMeasures.hpp"

namespace {

struct Case {
  const char* name;
  cviso::Noise noise;
  double snr;      // input SNR, dB; infinite for the clean voice alone
  double minimum;  // least output SNR, dB
};

const std::vector<float>& voice() {
  static const std::vector<float> v = cviso::spoken(24.0);
  return v;
}

class IsolationQuality : public ::testing::TestWithParam<Case> {};

TEST_P(IsolationQuality, CleanerThanTheInputAndThanAfftdn) {
  if (voice().empty()) GTEST_SKIP() << "espeak-ng is not installed";
  const Case c = GetParam();
  const bool quiet = !std::isfinite(c.snr);
  const auto mix =
      cviso::mix_at(voice(), quiet ? std::vector<float>{} : cviso::noise(c.noise, voice().size(), 17), c.snr);
  const auto out = cviso::isolate(mix.mixed);
  ASSERT_EQ(out.size(), mix.voice.size());
  // Scored as it comes out: lined up with the take, so no lag is searched.
  const auto ours = cviso::score(mix.voice, out);
  std::printf("%s: SNR %.1f dB, segmental %.1f dB, distance %.2f dB, level %+.2f dB\n", c.name, ours.snr,
              ours.segmental, ours.distance, ours.level);
  EXPECT_GE(ours.snr, c.minimum);
  if (quiet) {
    EXPECT_GT(ours.level, -1.0) << "the voice alone is hardly lowered";
    EXPECT_LT(ours.distance, 0.2) << "nor changed";
    return;
  }
  const auto before = cviso::score(mix.voice, mix.mixed);
  EXPECT_GT(ours.segmental, before.segmental);
  EXPECT_LT(ours.distance, before.distance);
  if (cvtest::have_program("ffmpeg")) {
    const auto theirs = cviso::ffmpeg_filter(mix.mixed);
    ASSERT_FALSE(theirs.empty());
    const auto afftdn = cviso::score(mix.voice, theirs, cviso::best_lag(mix.voice, theirs, 4096));
    std::printf("  afftdn: SNR %.1f dB, segmental %.1f dB, distance %.2f dB\n", afftdn.snr, afftdn.segmental,
                afftdn.distance);
    EXPECT_GT(ours.snr, afftdn.snr);
    EXPECT_GT(ours.segmental, afftdn.segmental);
    EXPECT_LT(ours.distance, afftdn.distance + 0.5);
  }
}

// The level (dB) of a sine of `frequency` in `x`, by projection over the whole signal.
double tone_db(const std::vector<float>& x, double frequency) {
  double c = 0, s = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double phase = 2 * M_PI * frequency * static_cast<double>(i) / 48000.0;
    c += x[i] * std::cos(phase);
    s += x[i] * std::sin(phase);
  }
  return 10 * std::log10((c * c + s * s) / static_cast<double>(x.size() * x.size()) + 1e-30);
}

// Rumble below 50 Hz is lowered to the floor even under a voice that has no other noise
// around it, while the voice above it passes.
TEST(IsolationQuality, RumbleUnderACleanVoiceIsLowered) {
  if (voice().empty()) GTEST_SKIP() << "espeak-ng is not installed";
  double power = 0;
  for (float v : voice()) power += double(v) * v;
  // Two tones at 25 and 40 Hz, together 10 dB under the voice.
  const double a = std::sqrt(power / static_cast<double>(voice().size()) * 0.1);
  std::vector<float> mixed(voice().size());
  for (std::size_t i = 0; i < mixed.size(); ++i)
    mixed[i] = voice()[i] + static_cast<float>(a * (std::sin(2 * M_PI * 25.0 * static_cast<double>(i) / 48000.0) +
                                                    std::sin(2 * M_PI * 40.0 * static_cast<double>(i) / 48000.0)));
  const auto out = cviso::isolate(mixed);
  ASSERT_EQ(out.size(), mixed.size());
  const auto before = cviso::score(voice(), mixed), after = cviso::score(voice(), out);
  std::printf("SNR %.1f -> %.1f dB, segmental %.1f -> %.1f dB, distance %.2f -> %.2f dB\n", before.snr, after.snr,
              before.segmental, after.segmental, before.distance, after.distance);
  for (double f : {25.0, 40.0}) {
    const double in = tone_db(mixed, f), left = tone_db(out, f);
    std::printf("  %.0f Hz: %.1f -> %.1f dB\n", f, in, left);
    EXPECT_LT(left, in - 20.0) << f << " Hz";
  }
  EXPECT_GT(after.snr, 18.0);
  EXPECT_GT(after.segmental, 16.0);
  EXPECT_LT(after.distance, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Noises, IsolationQuality,
                         ::testing::Values(Case{"pink_0_dB", cviso::Noise::pink, 0.0, 8.0},
                                           Case{"pink_10_dB", cviso::Noise::pink, 10.0, 13.5},
                                           Case{"brown_5_dB", cviso::Noise::brown, 5.0, 16.0},
                                           Case{"babble_10_dB", cviso::Noise::babble, 10.0, 10.0},
                                           Case{"clean", cviso::Noise::pink, INFINITY, 60.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
