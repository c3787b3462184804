#include "Bt709.hpp"

namespace Corvane::Bt709 {

// Fixed point in 1/256: Y = 16 + 219/255 (0.2126 R + 0.7152 G + 0.0722 B), Cb = 128 + 224/255
// (B - Y) / 1.8556, Cr = 128 + 224/255 (R - Y) / 1.5748, each with its rounding half (128) and
// offset folded into one constant. Every sum lies in 0-65535, so it is taken in 16 bits (the
// compiler's vector lanes); each chroma row of coefficients sums to zero, so grey stays at 128.
void toYuv420(const std::uint8_t* bgra, int stride, int width, int height, std::uint8_t* const planes[3],
              const int strides[3]) {
  using U16 = std::uint16_t;
  for (int row = 0; row + 1 < height; row += 2) {
    const std::uint8_t* __restrict top = bgra + std::int64_t{row} * stride;
    const std::uint8_t* __restrict foot = top + stride;
    std::uint8_t* __restrict yTop = planes[0] + std::int64_t{row} * strides[0];
    std::uint8_t* __restrict yFoot = yTop + strides[0];
    std::uint8_t* __restrict cb = planes[1] + std::int64_t{row / 2} * strides[1];
    std::uint8_t* __restrict cr = planes[2] + std::int64_t{row / 2} * strides[2];
    for (int x = 0; x < width; ++x) {
      yTop[x] = std::uint8_t(U16(47 * top[4 * x + 2] + 157 * top[4 * x + 1] + 16 * top[4 * x] + 4224) >> 8);
      yFoot[x] = std::uint8_t(U16(47 * foot[4 * x + 2] + 157 * foot[4 * x + 1] + 16 * foot[4 * x] + 4224) >> 8);
    }
    for (int x = 0; x < width / 2; ++x) {
      const int p = 8 * x;
      const U16 r = U16((top[p + 2] + top[p + 6] + foot[p + 2] + foot[p + 6] + 2) >> 2);
      const U16 g = U16((top[p + 1] + top[p + 5] + foot[p + 1] + foot[p + 5] + 2) >> 2);
      const U16 b = U16((top[p] + top[p + 4] + foot[p] + foot[p + 4] + 2) >> 2);
      cb[x] = std::uint8_t(U16(32896 + 112 * b - 26 * r - 86 * g) >> 8);
      cr[x] = std::uint8_t(U16(32896 + 112 * r - 102 * g - 10 * b) >> 8);
    }
  }
}

}  // namespace Corvane::Bt709
