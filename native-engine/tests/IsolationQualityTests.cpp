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
    EXPECT_LT(ours.distance, 0.5) << "nor much changed";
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

// Noise is lowered wherever there is some: rumble below 50 Hz under a voice with nothing else
// around it (the voice above it passes), and noise under a voice whose pauses a gate has cut
// to digital silence (which says nothing of the noise while the voice speaks).
TEST(IsolationQuality, NoiseUnderAnOtherwiseCleanVoiceIsLowered) {
  if (voice().empty()) GTEST_SKIP() << "espeak-ng is not installed";
  struct Case {
    const char* name;
    bool rumble;       // two tones at 25 and 40 Hz, together 10 dB under the voice
    bool gated;        // pink noise 10 dB under the voice, the take zero after 20 ms of no voice
    double snr;        // least gain in SNR, dB
    double segmental;  // least gain in segmental SNR, dB
  };
  const Case cases[] = {{"rumble under a clean voice", true, false, 10.0, 10.0},
                        {"noise under a gate", false, true, 3.0, 3.0}};
  double power = 0;
  for (float v : voice()) power += double(v) * v;
  power /= static_cast<double>(voice().size());
  for (const auto& c : cases) {
    std::vector<float> mixed = voice();
    if (c.rumble) {
      const double a = std::sqrt(power * 0.1);
      for (std::size_t i = 0; i < mixed.size(); ++i)
        mixed[i] += static_cast<float>(a * (std::sin(2 * M_PI * 25.0 * static_cast<double>(i) / 48000.0) +
                                            std::sin(2 * M_PI * 40.0 * static_cast<double>(i) / 48000.0)));
    }
    if (c.gated) {
      mixed = cviso::mix_at(voice(), cviso::noise(cviso::Noise::pink, voice().size(), 5), 10.0).mixed;
      std::size_t quiet = 0;
      for (std::size_t i = 0; i < mixed.size(); ++i) {
        quiet = voice()[i] == 0.0f ? quiet + 1 : 0;
        if (quiet > 960) mixed[i] = 0.0f;
      }
    }
    const auto out = cviso::isolate(mixed);
    ASSERT_EQ(out.size(), mixed.size()) << c.name;
    const auto before = cviso::score(voice(), mixed), after = cviso::score(voice(), out);
    std::printf("%s: SNR %.1f -> %.1f dB, segmental %.1f -> %.1f dB, distance %.2f -> %.2f dB\n", c.name, before.snr,
                after.snr, before.segmental, after.segmental, before.distance, after.distance);
    EXPECT_GT(after.snr, before.snr + c.snr) << c.name;
    EXPECT_GT(after.segmental, before.segmental + c.segmental) << c.name;
    if (c.rumble) {
      EXPECT_LT(after.distance, 1.0) << c.name;
      for (double f : {25.0, 40.0}) {
        const double in = tone_db(mixed, f), left = tone_db(out, f);
        std::printf("  %.0f Hz: %.1f -> %.1f dB\n", f, in, left);
        EXPECT_LT(left, in - 20.0) << c.name << ", " << f << " Hz";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Noises, IsolationQuality,
                         ::testing::Values(Case{"pink_0_dB", cviso::Noise::pink, 0.0, 8.0},
                                           Case{"pink_10_dB", cviso::Noise::pink, 10.0, 13.5},
                                           Case{"brown_5_dB", cviso::Noise::brown, 5.0, 16.0},
                                           Case{"babble_10_dB", cviso::Noise::babble, 10.0, 10.0},
                                           Case{"clean", cviso::Noise::pink, INFINITY, 45.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
