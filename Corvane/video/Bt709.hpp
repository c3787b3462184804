// Drawn frames turned into the encoder's pictures: 8-bit BGRA to planar 4:2:0 with the BT.709
// matrix into limited range (Y 16-235, Cb and Cr 16-240), each chroma sample the mean of its two
// by two pixels. Alpha is not read: the frames are opaque.
#pragma once

#include <cstdint>

namespace Corvane::Bt709 {

// `width` and `height` are even; `planes` and `strides` are Y, Cb, Cr.
void toYuv420(const std::uint8_t* bgra, int stride, int width, int height, std::uint8_t* const planes[3],
              const int strides[3]);

}  // namespace Corvane::Bt709
