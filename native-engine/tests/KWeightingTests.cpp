// K-weighting eight frames at a time: the outputs' squares against the two sections run one frame
// after another, and the wide-vector build against the plain one.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SignalSupport.hpp"
#include "measure/KWeighting.hpp"

namespace {

struct Sums {
  std::vector<double> k, plain;  // one value per group: the lanes added up
};

// The grouped filter over planar channels, a group a call.
Sums grouped(const std::vector<std::vector<float>>& planes) {
  const cv::KWeighting weights;
  cv::KState states[2];
  Sums out;
  for (std::size_t f = 0; f + 8 <= planes[0].size(); f += 8) {
    double k[8] = {}, p[8] = {};
    const float* in[2] = {planes[0].data() + f, planes.back().data() + f};
    weights.run(in, static_cast<std::uint32_t>(planes.size()), 1, states, k, p);
    double sk = 0, sp = 0;
    for (int l = 0; l < 8; ++l) sk += k[l], sp += p[l];
    out.k.push_back(sk);
    out.plain.push_back(sp);
  }
  return out;
}

// The same sums from the sections one frame after another.
Sums direct(const std::vector<std::vector<float>>& planes) {
  Sums out;
  std::vector<cv::Biquad> shelf(planes.size(), cv::k_weighting_shelf()), highPass(planes.size(),
                                                                                  cv::k_weighting_high_pass());
  for (std::size_t g = 0; g * 8 < planes[0].size(); ++g) {
    double sk = 0, sp = 0;
    for (std::size_t f = g * 8; f < g * 8 + 8; ++f)
      for (std::size_t c = 0; c < planes.size(); ++c) {
        const double x = planes[c][f];
        const double y = highPass[c](shelf[c](x));
        sk += y * y;
        sp += x * x;
      }
    out.k.push_back(sk);
    out.plain.push_back(sp);
  }
  return out;
}

std::vector<std::vector<float>> planar(const cvsig::Signal& s) {
  std::vector<std::vector<float>> planes(s.channels, std::vector<float>(static_cast<std::size_t>(s.frames())));
  for (std::size_t f = 0; f < planes[0].size(); ++f)
    for (std::uint32_t c = 0; c < s.channels; ++c) planes[c][f] = s.samples[f * s.channels + c];
  return planes;
}

TEST(KWeighting, GroupsGiveTheSectionsOutputs) {
  // Pink noise, then a loud low tone and an impulse, where the high-pass rings longest.
  cvsig::Signal s = cvsig::pink(2.0, -12, 2, 3);
  s.append(cvsig::sine(1.0, 40, 0.9, 2));
  s.samples[s.samples.size() / 2] = 1.0f;
  for (std::uint32_t channels : {1u, 2u}) {
    cvsig::Signal input = s;
    if (channels == 1) {
      input.channels = 1;
      input.samples.resize(input.samples.size() / 2);
    }
    const auto planes = planar(input);
    const Sums expected = direct(planes);
    const Sums got = grouped(planes);
    ASSERT_EQ(got.k.size(), expected.k.size());
    for (std::size_t g = 0; g < got.k.size(); ++g) {
      ASSERT_NEAR(got.k[g], expected.k[g], 1e-12 + 1e-9 * expected.k[g]) << channels << " channels, group " << g;
      ASSERT_NEAR(got.plain[g], expected.plain[g], 1e-12 * (1 + expected.plain[g])) << g;
    }
  }
}

TEST(KWeighting, EveryBuildGivesTheSameValues) {
  const auto planes = planar(cvsig::pink(1.0, -6, 2, 9));
  const cv::KWeighting weights;
  const float* in[2] = {planes[0].data(), planes[1].data()};
  const auto groups = static_cast<std::uint32_t>(planes[0].size() / 8);
  cv::KState chosen[2], plain[2];
  double chosenK[8] = {}, chosenPlain[8] = {}, plainK[8] = {}, plainPlain[8] = {};
  weights.run(in, 2, groups, chosen, chosenK, chosenPlain);
  weights.runPlain(in, 2, groups, plain, plainK, plainPlain);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(chosen[c].x1, plain[c].x1);
    EXPECT_EQ(chosen[c].w1, plain[c].w1);
    EXPECT_EQ(chosen[c].w2, plain[c].w2);
    EXPECT_EQ(chosen[c].y1, plain[c].y1);
    EXPECT_EQ(chosen[c].y2, plain[c].y2);
  }
  for (int l = 0; l < 8; ++l) {
    EXPECT_EQ(chosenK[l], plainK[l]) << l;
    EXPECT_EQ(chosenPlain[l], plainPlain[l]) << l;
  }
}

}  // namespace
