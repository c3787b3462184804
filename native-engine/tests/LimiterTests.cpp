// Limiter: latency, bit-exact pass-through, ceiling kept under an independent oversampled measure.
#include <gtest/gtest.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "SignalSupport.hpp"
#include "cv_limiter.h"
#include "cv_loudness.h"

namespace {

std::vector<float> limit(const cvsig::Signal& in, float gain, float ceiling, std::uint32_t channels = 0,
                         std::uint32_t chunk = 0) {
  cv_limiter* l = cv_limiter_create(channels ? channels : in.channels, gain, ceiling);
  EXPECT_EQ(cv_limiter_latency(l), 255u);
  const std::uint32_t ch = in.channels;
  // Material followed by 255 frames of silence, so every sample comes out.
  std::vector<float> buffer = in.samples;
  buffer.resize(buffer.size() + 255 * ch, 0.0f);
  const auto frames = static_cast<std::uint32_t>(buffer.size() / ch);
  if (chunk == 0) {
    cv_limiter_process(l, buffer.data(), buffer.data(), frames);
  } else {
    for (std::uint32_t at = 0; at < frames; at += chunk)
      cv_limiter_process(l, buffer.data() + std::size_t{at} * ch, buffer.data() + std::size_t{at} * ch,
                         std::min(chunk, frames - at));
  }
  cv_limiter_destroy(l);
  return buffer;
}

// The peak of the signal resampled 8x by libsoxr at its best quality: an oversampled
// measurement independent of the limiter's own detector.
double oversampled_peak(const std::vector<float>& samples, unsigned channels) {
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t q = soxr_quality_spec(SOXR_VHQ, 0);
  std::vector<float> out(samples.size() * 8 + 4096 * channels);
  size_t done = 0;
  soxr_error_t e = soxr_oneshot(48000, 384000, channels, samples.data(), samples.size() / channels, nullptr, out.data(),
                                out.size() / channels, &done, &io, &q, nullptr);
  EXPECT_EQ(e, nullptr);
  double peak = 0;
  for (size_t i = 0; i < done * channels; ++i) peak = std::max(peak, static_cast<double>(std::fabs(out[i])));
  return peak;
}

}  // namespace

TEST(Limiter, BelowTheCeilingOutputIsTheInputDelayedExactly) {
  const cvsig::Signal in = cvsig::pink(1.0, -20, 2, 11);
  const auto out = limit(in, 1.0f, 1.0f);
  for (std::size_t i = 0; i < 255 * 2; ++i) ASSERT_EQ(out[i], 0.0f);
  EXPECT_EQ(0, std::memcmp(out.data() + 255 * 2, in.samples.data(), in.samples.size() * sizeof(float)));
}

TEST(Limiter, LoneImpulseComesOutAtTheCeilingWithRamps) {
  cvsig::Signal in = cvsig::silence(1.0);
  in.samples.assign(in.samples.size(), 0.01f);
  in.samples[10000] = 1.0f;
  const auto out = limit(in, 1.0f, 0.5f);
  const std::size_t at = 10000 + 255;
  EXPECT_NEAR(out[at], 0.5f, 0.5f * 1e-3);
  // The gain ramps down in a straight line over the 240 frames before the impulse.
  const double before = out[at - 240] / 0.01, half = out[at - 120] / 0.01;
  EXPECT_NEAR(before, 1.0, 0.01);
  EXPECT_NEAR(half, 0.75, 0.02);
  // ... and comes back after the hold and ramp through the 50-ms release.
  EXPECT_LT(out[at + 300] / 0.01, 0.95);
  EXPECT_NEAR(out[at + 300 + 4 * 2400] / 0.01, 1.0, 0.03);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_LE(std::fabs(out[i]), 0.5f * 1.001f) << i;
}

TEST(Limiter, KeepsTruePeakUnderTheCeiling) {
  struct Case {
    const char* name;
    cvsig::Signal in;
    float gain, ceiling;
  };
  cvsig::Signal bursts = cvsig::pink(0.5, -30, 2, 1);
  for (int i = 0; i < 6; ++i) {
    bursts.append(cvsig::pink(0.3, -6, 2, 20 + i));
    bursts.append(cvsig::sine(0.2, 11000, 0.9, 2));
  }
  const Case cases[] = {
      {"loud pink noise", cvsig::pink(3.0, -8, 2, 5), 2.0f, 0.891f},
      {"high tone", cvsig::sine(1.0, 11000 + 700, 0.95, 1), 1.5f, 0.7f},
      {"bursts", bursts, 1.0f, 0.5f},
  };
  for (const auto& c : cases) {
    const auto out = limit(c.in, c.gain, c.ceiling);
    cv_meter* m = cv_meter_create(c.in.channels);
    cv_meter_add(m, out.data(), static_cast<uint32_t>(out.size() / c.in.channels));
    cv_loudness r{};
    cv_meter_result(m, &r);
    cv_meter_destroy(m);
    const double ceilingDb = 20 * std::log10(c.ceiling);
    // The gain moves inside the interpolator's window, so the output's own 4x peak may
    // pass the ceiling by a hair.
    EXPECT_LE(r.true_peak, ceilingDb + 0.01) << c.name;
    // A 4x measurement can under-read the continuous peak of content near the top of
    // the band (by up to about 0.7 dB for a tone at 20 kHz); on these signals the finer
    // 8x reading stays within a few tenths of the ceiling.
    const double over = oversampled_peak(out, c.in.channels);
    EXPECT_LE(20 * std::log10(over), ceilingDb + 0.35) << c.name << " (8x by libsoxr)";
    // Not limited away to nothing either.
    EXPECT_GT(r.true_peak, ceilingDb - 1.5) << c.name;
  }
}

TEST(Limiter, GainRaisesQuietPassagesAndLimitsPeaks) {
  cvsig::Signal in = cvsig::sine(0.5, 200, 0.1, 1);
  in.append(cvsig::sine(0.5, 200, 0.6, 1));
  const auto out = limit(in, 2.0f, 1.0f);
  // A quiet stretch well before the loud one comes out doubled.
  for (std::size_t i = 1000; i < 20000; ++i) ASSERT_NEAR(out[i + 255], 2.0f * in.samples[i], 1e-6f);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(peak, 0.98f);
}

TEST(Limiter, StereoChannelsShareOneGain) {
  cvsig::Signal in = cvsig::sine(0.5, 300, 0.2, 2);
  for (std::size_t f = 12000; f < 12100; ++f) in.samples[f * 2] = 0.99f;
  const auto out = limit(in, 1.0f, 0.5f);
  const std::size_t f = 12000 + 255 - 100;
  const double left = out[f * 2] / in.samples[(f - 255) * 2];
  const double right = out[f * 2 + 1] / in.samples[(f - 255) * 2 + 1];
  EXPECT_LT(right, 0.9);
  EXPECT_NEAR(left, right, 1e-5);
}

TEST(Limiter, ZeroChannelsIsMonoAndChunkingChangesNothing) {
  const cvsig::Signal in = cvsig::pink(1.0, -6, 1, 3);
  const auto whole = limit(in, 1.5f, 0.7f, 1);
  const auto zero = limit(in, 1.5f, 0.7f, 0);
  const auto chunked = limit(in, 1.5f, 0.7f, 1, 97);
  EXPECT_EQ(whole, chunked);
  cv_limiter* l = cv_limiter_create(0, 1.5f, 0.7f);
  std::vector<float> buffer = in.samples;
  buffer.resize(buffer.size() + 255, 0.0f);
  cv_limiter_process(l, buffer.data(), buffer.data(), static_cast<uint32_t>(buffer.size()));
  cv_limiter_destroy(l);
  EXPECT_EQ(buffer, whole);
  (void)zero;
}
