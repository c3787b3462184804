/*
 * Builds peaks files byte by byte or through the take writer, then reads them back as low and high
 * values over runs of blocks. Expected results come from scanning the same pairs directly, so a
 * reader that takes a shortcut for wide runs must still agree with the plain scan. Sample encoding
 * is checked on its own first, since the stereo test relies on its rounding.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "takes/CafWriter.hpp"
#include "takes/PeakCode.hpp"
#include "cv_peaks.h"

namespace {

using cvtest::TempDir;

// A 16-byte header followed by the low and high code of each block, low byte first: -2 becomes FE
// FF. Going through an unsigned type keeps the shift free of sign bits.
std::vector<unsigned char> peaks_file(const std::vector<std::pair<std::int16_t, std::int16_t>>& pairs) {
  std::vector<unsigned char> b = {'C', 'V', 'P', 'K', 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  for (auto [lo, hi] : pairs) {
    for (auto v : {lo, hi}) {
      b.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(v)));
      b.push_back(static_cast<unsigned char>(static_cast<std::uint16_t>(v) >> 8));
    }
  }
  return b;
}

TEST(PeakCode, EncodesExtremes) {
  struct Case {
    float x;
    std::int16_t code;
  };
  // Codes are x * 32767 rounded, halves away from zero: 0.5 gives 16383.5 and so 16384. Anything
  // beyond full scale, infinities included, stops at 32767 either way, and NaN becomes 0.
  const Case cases[] = {{1.5f, 32767},   {-1.5f, -32767}, {0.5f, 16384}, {-0.5f, -16384},     {1.0f, 32767},
                        {-1.0f, -32767}, {0.0f, 0},       {NAN, 0},      {-INFINITY, -32767}, {INFINITY, 32767}};
  for (auto c : cases) EXPECT_EQ(cv::peak_encode(c.x), c.code) << c.x;
}

TEST(PeaksReader, OpensAndReadsThroughLevels) {
  TempDir dir;
  std::int64_t blocks = -1;
  // A header without blocks is a valid file; reading past its end fills the output with zeros.
  cvtest::write_bytes(dir / "empty.peaks", peaks_file({}));
  cv_peaks* p = cv_peaks_open((dir / "empty.peaks").c_str(), &blocks, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(blocks, 0);
  float z[4] = {9, 9, 9, 9};
  cv_peaks_read(p, 0, 1, 2, z);
  EXPECT_EQ(std::vector<float>(z, z + 4), std::vector<float>(4, 0.0f));
  cv_peaks_close(p);

  auto stray = peaks_file({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
  // Two bytes are half a pair, so the block count stays at 4.
  stray.push_back(1);
  stray.push_back(2);
  cvtest::write_bytes(dir / "stray.peaks", stray);
  p = cv_peaks_open((dir / "stray.peaks").c_str(), &blocks, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(blocks, 4);
  cv_peaks_close(p);

  // A wrong first byte, a missing file and a header cut short all give null, and the block count
  // pointer may be null as well.
  auto bad = peaks_file({{1, 2}});
  bad[0] = 'X';
  cvtest::write_bytes(dir / "bad.peaks", bad);
  EXPECT_EQ(cv_peaks_open((dir / "bad.peaks").c_str(), nullptr, nullptr), nullptr);
  EXPECT_EQ(cv_peaks_open((dir / "missing.peaks").c_str(), nullptr, nullptr), nullptr);
  cvtest::write_bytes(dir / "short.peaks", {'C', 'V', 'P', 'K', 1});
  EXPECT_EQ(cv_peaks_open((dir / "short.peaks").c_str(), nullptr, nullptr), nullptr);

  // Ten blocks with known extremes; reads compared with a direct scan of level 0.
  std::vector<std::pair<std::int16_t, std::int16_t>> pairs;
  for (int k = 0; k < 10; ++k)
    pairs.emplace_back(static_cast<std::int16_t>(-100 * k - (k % 3) * 7), static_cast<std::int16_t>(50 * k + (k % 4)));
  cvtest::write_bytes(dir / "ten.peaks", peaks_file(pairs));
  p = cv_peaks_open((dir / "ten.peaks").c_str(), &blocks, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(blocks, 10);
  struct Read {
    std::int64_t first, per;
    std::uint32_t count;
  };
  // The runs cover a last bucket cut at block 10, buckets wholly past the end, one before block 0,
  // and a width of zero. For example, first 2 with 3 per bucket gives blocks 2-4, 5-7, 8-9 and
  // then nothing.
  for (auto r :
       {Read{0, 4, 3}, Read{0, 1, 12}, Read{2, 3, 4}, Read{4, 16, 2}, Read{-4, 4, 3}, Read{0, 0, 2}, Read{8, 4, 2}}) {
    std::vector<float> out(2 * r.count, 7.0f);
    cv_peaks_read(p, r.first, r.per, r.count, out.data());
    for (std::uint32_t i = 0; i < r.count; ++i) {
      const std::int64_t lo = r.first + r.per * i;
      const std::int64_t hi = std::min<std::int64_t>(10, r.first + r.per * (i + 1));
      float mn = 0, mx = 0;
      // A bucket that starts outside the file or holds no blocks keeps the zeros.
      if (lo >= 0 && lo < 10 && lo < hi) {
        std::int16_t a = pairs[static_cast<std::size_t>(lo)].first, b = pairs[static_cast<std::size_t>(lo)].second;
        for (auto k = lo; k < hi; ++k) {
          a = std::min(a, pairs[static_cast<std::size_t>(k)].first);
          b = std::max(b, pairs[static_cast<std::size_t>(k)].second);
        }
        mn = a / 32767.0f;
        mx = b / 32767.0f;
      }
      EXPECT_FLOAT_EQ(out[2 * i], mn) << r.first << "/" << r.per << " #" << i;
      EXPECT_FLOAT_EQ(out[2 * i + 1], mx) << r.first << "/" << r.per << " #" << i;
    }
  }
  cv_peaks_close(p);
  cv_peaks_close(nullptr);
}

TEST(PeaksReader, StereoBlockTakesExtremesOverBothChannels) {
  TempDir dir;
  cv::CafWriter w;
  ASSERT_TRUE(w.open((dir / "s.caf").c_str(), (dir / "s.peaks").c_str(), 2));
  std::vector<float> s(512 * 2, 0.0f);
  // The 512 frames make two blocks of 256. Frames 10 and 20 fall in the first, on different
  // channels, so its high comes from the left and its low from the right; frame 300 falls in the
  // second.
  s[2 * 10] = 0.9f;
  s[2 * 20 + 1] = -0.8f;
  s[2 * 300] = 0.5f;
  ASSERT_TRUE(w.append(s.data(), 512));
  ASSERT_TRUE(w.finish(false));
  std::int64_t blocks = 0;
  cv_peaks* p = cv_peaks_open((dir / "s.peaks").c_str(), &blocks, nullptr);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(blocks, 2);
  float out[4];
  cv_peaks_read(p, 0, 1, 2, out);
  // -0.8 * 32767 is -26213.6, which rounds to -26214. The reader returns the stored code over
  // 32767, not the original sample.
  EXPECT_FLOAT_EQ(out[0], -26214.0f / 32767.0f);
  EXPECT_FLOAT_EQ(out[1], 29490.0f / 32767.0f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
  EXPECT_FLOAT_EQ(out[3], 16384.0f / 32767.0f);
  cv_peaks_close(p);
}

}  // namespace
