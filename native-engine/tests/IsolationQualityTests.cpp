// The spectral isolator on speech (espeak-ng) in pink noise: SNR gain, kept speech and
// spectral distance to the clean voice, beside ffmpeg's afftdn on the same input.
#include <gtest/gtest.h>

#include <cmath>

#include "IsolationMeasures.hpp"
#include "TakeSupport.hpp"
#include "voice/SpectralSuppressor.hpp"

class IsolationQuality : public ::testing::TestWithParam<double> {};

TEST_P(IsolationQuality, RaisesSnrAndKeepsTheVoice) {
  const cvsig::Signal speech = cvtake::speech(cvtake::kSpeechText);
  if (speech.samples.empty()) GTEST_SKIP() << "espeak-ng is not installed";
  const double snr = GetParam();
  const auto mix = cviso::mix_at(speech.samples, snr, 17);
  const auto r = cviso::measure_suppressor(mix);
  std::printf("input SNR %.1f dB: SNR gain %.1f dB, voice kept %.1f dB, spectral distance %.1f -> %.1f dB\n", snr,
              r.snrGain, r.voiceChange, r.distanceBefore, r.distanceAfter);
  EXPECT_GE(r.snrGain, 10.0);
  EXPECT_GT(r.voiceChange, -4.0);  // the voice itself is lowered little
  EXPECT_LT(r.distanceAfter, r.distanceBefore);
  if (cvtest::have_program("ffmpeg")) {
    const double afftdn = cviso::afftdn_distance(mix);
    std::printf("ffmpeg afftdn spectral distance %.1f dB\n", afftdn);
    EXPECT_LT(r.distanceAfter, afftdn + 1.0) << "not further from the voice than afftdn";
  }
}

INSTANTIATE_TEST_SUITE_P(Snr, IsolationQuality, ::testing::Values(0.0, 10.0),
                         [](const auto& info) { return "snr_" + std::to_string(static_cast<int>(info.param)) + "_dB"; });
