// True-peak stream: values against a direct 32-tap interpolation, and the same values whatever
// the blocks the samples come in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SignalSupport.hpp"
#include "measure/PeakStream.hpp"

namespace {

// The true peak of sample s of x, straight from the taps: the largest magnitude of the sample and
// of the three interpolated points before it, over x[s - 15 ... s + 16]; before the start the
// stream mirrors its first samples, after the end it is silent.
float direct_peak(const cv::TruePeak& tp, const std::vector<float>& x, std::int64_t s) {
  const auto n = static_cast<std::int64_t>(x.size());
  auto at = [&](std::int64_t i) -> double {
    if (i < 0) i = -i;
    return i < n ? x[static_cast<std::size_t>(i)] : 0.0;
  };
  double peak = std::fabs(at(s));
  for (int p = 0; p < 3; ++p) {
    double v = 0;
    for (int k = 0; k < 32; ++k) v += tp.taps[p * 32 + k] * at(s + 16 - k);
    peak = std::max(peak, std::fabs(v));
  }
  return static_cast<float>(peak);
}

std::vector<float> stream(const cv::TruePeak& tp, const std::vector<float>& x, std::uint32_t block, float& tail) {
  cv::PeakStream ps;
  std::vector<float> out(x.size());
  for (std::size_t at = 0; at < x.size(); at += block) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block, x.size() - at));
    if (n == 1)
      out[at] = ps.push(tp, x[at]);
    else
      ps.push(tp, x.data() + at, 1, n, out.data() + at);
  }
  tail = ps.finish(tp);
  return out;
}

TEST(PeakStream, ValuesAreTheInterpolatedPeaksSixteenSamplesLate) {
  const cv::TruePeak tp;
  cvsig::Signal noise = cvsig::pink(0.1, -3, 1, 7);
  std::vector<float> x = noise.samples;
  x[1000] = 1.0f;  // an impulse, whose neighbours ring
  float tail = 0;
  const auto peaks = stream(tp, x, 4096, tail);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(peaks[i], 0.0f) << i;
  for (std::size_t i = 16; i < x.size(); ++i)
    ASSERT_NEAR(peaks[i], direct_peak(tp, x, static_cast<std::int64_t>(i) - 16), 1e-6) << i;
  float last = 0;
  for (std::int64_t s = static_cast<std::int64_t>(x.size()) - 16; s < static_cast<std::int64_t>(x.size()); ++s)
    last = std::max(last, direct_peak(tp, x, s));
  EXPECT_NEAR(tail, last, 1e-6);
}

TEST(PeakStream, BlocksOfAnySizeGiveTheSameValues) {
  const cv::TruePeak tp;
  const std::vector<float> x = cvsig::pink(0.05, -1, 1, 11).samples;
  float wholeTail = 0;
  const auto whole = stream(tp, x, static_cast<std::uint32_t>(x.size()), wholeTail);
  for (std::uint32_t block : {1u, 3u, 15u, 16u, 17u, 511u, 512u, 513u, 1500u}) {
    float tail = 0;
    EXPECT_EQ(stream(tp, x, block, tail), whole) << block;
    EXPECT_EQ(tail, wholeTail) << block;
  }
}

TEST(PeakStream, ShortStreamsFinishOnTheirHeldSamples) {
  const cv::TruePeak tp;
  const std::vector<float> x = {0.1f, -0.7f, 0.3f};
  float tail = 0;
  const auto peaks = stream(tp, x, 2, tail);
  EXPECT_EQ(peaks, std::vector<float>(3, 0.0f));
  EXPECT_EQ(tail, 0.7f);
}

TEST(PeakStream, StridedSamplesReadOneChannel) {
  const cv::TruePeak tp;
  const cvsig::Signal stereo = cvsig::pink(0.05, -2, 2, 5);
  std::vector<float> left(static_cast<std::size_t>(stereo.frames()));
  for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo.samples[i * 2];
  float tail = 0;
  const auto expected = stream(tp, left, 700, tail);
  cv::PeakStream ps;
  std::vector<float> got(left.size());
  ps.push(tp, stereo.samples.data(), 2, static_cast<std::uint32_t>(left.size()), got.data());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(ps.finish(tp), tail);
}

}  // namespace

namespace {

// The largest value alone, with the stretches that cannot pass it left out, is the largest of
// the values one by one: over loud noise, silence, and a burst whose samples are quieter than
// the noise's but whose interpolated peaks rise above them (a tone at a quarter of the rate, its
// samples between its crests).
TEST(PeakStream, LargestIsTheLargestOfTheValues) {
  const cv::TruePeak tp;
  std::vector<float> x = cvsig::pink(0.05, -6, 1, 3).samples;
  x.resize(x.size() + 3000, 0.0f);
  float noisePeak = 0;
  for (float v : x) noisePeak = std::max(noisePeak, std::fabs(v));
  const std::size_t burst = x.size();
  for (int n = 0; n < 64; ++n)
    x.push_back(static_cast<float>(0.95 * noisePeak * std::sin(M_PI / 2 * n + M_PI / 4) / std::sin(M_PI / 4)));
  x.resize(x.size() + 700, 0.0f);
  {
    float tail = 0;
    const auto values = stream(tp, x, 512, tail);
    ASSERT_GT(*std::max_element(values.begin() + burst, values.end()),
              *std::max_element(values.begin(), values.begin() + burst));
  }
  for (std::uint32_t block : {1u, 16u, 100u, 512u, 5000u}) {
    float tail = 0;
    const auto values = stream(tp, x, block, tail);
    for (float start : {0.0f, 0.1f, 2.0f}) {
      float expected = start;
      for (float v : values) expected = std::max(expected, v);
      cv::PeakStream ps;
      float largest = start;
      for (std::size_t at = 0; at < x.size(); at += block)
        largest = ps.pushLargest(tp, x.data() + at, 1,
                                 static_cast<std::uint32_t>(std::min<std::size_t>(block, x.size() - at)), largest);
      EXPECT_EQ(largest, expected) << block << " from " << start;
      EXPECT_EQ(ps.finish(tp), tail) << block;
    }
  }
}

}  // namespace
