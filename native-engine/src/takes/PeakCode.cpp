/*
 * Fills the fixed little-endian header that CafWriter::open places before the first peak pair.
 */
#include "takes/PeakCode.hpp"

#include <cstring>

#include "core/Endian.hpp"

namespace cv {

void peaks_header(unsigned char out[16]) {
  std::memcpy(out, "CVPK", 4);
  put_le32(out + 4, 1);
  put_le32(out + 8, kPeakBlockFrames);
  put_le32(out + 12, 0);
}

}  // namespace cv
