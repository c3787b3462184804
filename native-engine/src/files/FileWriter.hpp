#pragma once
// Delivery-file writer: WAV and RF64 (24-bit with dither, written here), M4A (AAC through
// FFmpeg) and MP3 (constant bit rate through LAME).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cv_core.h"

namespace cv {

class M4aEncoder;

struct FileWriter {
  enum Kind : std::uint32_t { kWav = 0, kM4a = 1, kMp3 = 2, kRf64 = 3 };

  static std::unique_ptr<FileWriter> open(const char* path, std::int32_t kind, std::uint32_t channels,
                                          std::uint32_t bitRate, cv_status& status);
  ~FileWriter();
  cv_status write(const float* samples, std::uint32_t frames);
  // Finishes the file: headers, encoder flush, sync. The writer is unusable afterwards.
  cv_status close();

  std::uint32_t kind = kWav;
  std::uint32_t channels = 1;
  int fd = -1;
  std::int64_t headerLength = 44;
  std::int64_t written = 0;  // frames for WAV and RF64, bytes for MP3
  std::uint64_t dither = 0x9E3779B97F4A7C15ULL;
  std::vector<unsigned char> bytes;
  // WAV and RF64: the last write's samples as the file holds them, and their frames.
  std::vector<float> last;
  std::uint32_t lastFrames = 0;
  std::string path;
  std::unique_ptr<M4aEncoder> m4a;
  void* lame = nullptr;
  bool closed = false;

 private:
  cv_status writePcm(const float* samples, std::uint32_t frames);
  cv_status writeMp3(const float* samples, std::uint32_t frames);
  bool closePcm();
  bool closeMp3();
  bool closeM4a();
};

// The 44-byte WAV or 80-byte RF64 header of a 24-bit file.
std::vector<unsigned char> pcm_header(bool rf64, std::uint32_t channels, std::int64_t frames);

// Zeroes the creation and modification times of the movie, track and media headers of
// an MP4 file; false when its boxes do not add up or a read or write fails.
bool clear_mp4_times(int fd, std::int64_t size);

}  // namespace cv
