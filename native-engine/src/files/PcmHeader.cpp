/*
 * Builds the leading bytes of a 48 kHz, 24-bit WAVE file in memory, in the RF64 form with 64-bit
 * sizes when asked. Fields are appended strictly in file order, so the fixed sizes written early
 * must match what follows them.
 */
#include "files/FileWriter.hpp"

namespace cv {
namespace {

void tag(std::vector<unsigned char>& v, const char* t) { v.insert(v.end(), t, t + 4); }
void le(std::vector<unsigned char>& v, std::uint64_t x, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}

void fmt_chunk(std::vector<unsigned char>& h, std::uint32_t channels) {
  tag(h, "fmt ");
  le(h, 16, 4);
  le(h, 1, 2);
  le(h, channels, 2);
  le(h, 48000, 4);
  le(h, channels * 144000u, 4);
  le(h, channels * 3u, 2);
  le(h, 24, 2);
}

}  // namespace

std::vector<unsigned char> pcm_header(bool rf64, std::uint32_t channels, std::int64_t frames) {
  const auto data = static_cast<std::uint64_t>(frames) * channels * 3;
  std::vector<unsigned char> h;
  h.reserve(80);
  if (!rf64) {
    tag(h, "RIFF");
    // The 44-byte header less its first 8 bytes adds 36: 480 stereo frames hold 2880 data bytes,
    // so 2916 is stored.
    le(h, data + 36, 4);
    tag(h, "WAVE");
    fmt_chunk(h, channels);
    tag(h, "data");
    le(h, data, 4);
  } else {
    tag(h, "RF64");
    // All ones send the reader to the 64-bit sizes in ds64.
    le(h, 0xFFFFFFFFu, 4);
    tag(h, "WAVE");
    tag(h, "ds64");
    le(h, 28, 4);
    le(h, data + 72, 8);
    le(h, data, 8);
    le(h, static_cast<std::uint64_t>(frames), 8);
    le(h, 0, 4);
    fmt_chunk(h, channels);
    tag(h, "data");
    le(h, 0xFFFFFFFFu, 4);
  }
  return h;
}

}  // namespace cv
