#include "Bt709.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace Corvane;

namespace {

struct Rgb {
  double r, g, b;
};

// The BT.709 matrix into limited range, in real numbers, for a colour (or a 2 x 2 mean).
std::array<double, 3> exact(Rgb c) {
  const double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
  return {16 + 219.0 / 255 * y, 128 + 224.0 / 255 * (c.b - y) / 1.8556, 128 + 224.0 / 255 * (c.r - y) / 1.5748};
}

// A 4 x 2 BGRA picture (two chroma blocks) in rows padded past their pixels, and padded planes.
struct Picture {
  static constexpr int width = 4, height = 2, stride = 4 * width + 8;
  std::vector<std::uint8_t> bgra = std::vector<std::uint8_t>(stride * height, 0);
  std::vector<std::uint8_t> y = std::vector<std::uint8_t>(2 * 8, 0xAA);
  std::vector<std::uint8_t> cb = std::vector<std::uint8_t>(4, 0xAA), cr = std::vector<std::uint8_t>(4, 0xAA);

  void set(int x, int row, Rgb c) {
    std::uint8_t* p = bgra.data() + row * stride + 4 * x;
    p[0] = std::uint8_t(c.b), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.r), p[3] = 255;
  }
  void convert() {
    std::uint8_t* const planes[3] = {y.data(), cb.data(), cr.data()};
    const int strides[3] = {8, 4, 4};
    Bt709::toYuv420(bgra.data(), stride, width, height, planes, strides);
  }
};

}  // namespace

// The limits, the primaries and greys land within one level of the matrix, grey without colour;
// a block of four colours takes their mean; nothing past a row's pixels is written.
TEST(Bt709, ConvertsWithinOneLevelOfTheMatrix) {
  const Rgb colours[] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},    {0, 0, 255},
                         {128, 128, 128}, {220, 40, 40},  {40, 200, 60}, {30, 60, 210}, {255, 255, 0},
                         {1, 2, 3},       {254, 253, 252}};
  for (const Rgb& c : colours) {
    Picture picture;
    for (int x = 0; x < 2; ++x)
      for (int row = 0; row < 2; ++row) picture.set(x, row, c);
    picture.convert();
    const auto want = exact(c);
    EXPECT_LE(std::abs(picture.y[0] - want[0]), 1.0) << c.r << "," << c.g << "," << c.b;
    EXPECT_LE(std::abs(picture.y[9] - want[0]), 1.0) << c.r << "," << c.g << "," << c.b;
    EXPECT_LE(std::abs(picture.cb[0] - want[1]), 1.0) << c.r << "," << c.g << "," << c.b;
    EXPECT_LE(std::abs(picture.cr[0] - want[2]), 1.0) << c.r << "," << c.g << "," << c.b;
    if (c.r == c.g && c.g == c.b) {
      EXPECT_EQ(picture.cb[0], 128);
      EXPECT_EQ(picture.cr[0], 128);
    }
  }
  {
    Picture limits;
    for (int row = 0; row < 2; ++row)
      for (int x = 0; x < 4; ++x) limits.set(x, row, x < 2 ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
    limits.convert();
    EXPECT_EQ(limits.y[0], 16);
    EXPECT_EQ(limits.y[3], 235);
  }

  Picture mixed;
  const Rgb four[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  mixed.set(0, 0, four[0]), mixed.set(1, 0, four[1]), mixed.set(0, 1, four[2]), mixed.set(1, 1, four[3]);
  for (int row = 0; row < 2; ++row)
    for (int x = 2; x < 4; ++x) mixed.set(x, row, {10, 20, 30});
  mixed.convert();
  const auto mean = exact({127.5, 127.5, 127.5});
  const auto side = exact({10, 20, 30});
  EXPECT_LE(std::abs(mixed.cb[0] - mean[1]), 1.0);
  EXPECT_LE(std::abs(mixed.cr[0] - mean[2]), 1.0);
  EXPECT_LE(std::abs(mixed.cb[1] - side[1]), 1.0);
  EXPECT_LE(std::abs(mixed.cr[1] - side[2]), 1.0);
  for (int i = 0; i < 4; ++i) {
    const auto want = exact(four[i]);
    EXPECT_LE(std::abs(mixed.y[(i / 2) * 8 + i % 2] - want[0]), 1.0) << i;
  }
  for (int x = 4; x < 8; ++x) {
    EXPECT_EQ(mixed.y[x], 0xAA);
    EXPECT_EQ(mixed.y[8 + x], 0xAA);
  }
  for (int x = 2; x < 4; ++x) {
    EXPECT_EQ(mixed.cb[x], 0xAA);
    EXPECT_EQ(mixed.cr[x], 0xAA);
  }
}
