#pragma once
// Streams a take to disk as a CAF file of 32-bit float samples at 48 kHz, with an
// optional peaks side file kept in step. The file is valid from the moment it is
// opened (data size -1 while it grows); finish writes the exact size.
#include <cstdint>
#include <string>
#include <vector>

namespace cv {

class CafWriter {
 public:
  CafWriter() = default;
  CafWriter(const CafWriter&) = delete;
  CafWriter& operator=(const CafWriter&) = delete;
  // A writer still open is finished, keeping its files.
  ~CafWriter();

  // Creates the audio file (and the peaks file when `peaks_path` is not null). Neither
  // may already exist: a take never overwrites another file. On failure nothing this
  // call created is left behind.
  bool open(const char* path, const char* peaks_path, std::uint32_t channels);
  // Writes `frames` interleaved frames after the last ones and updates the peaks.
  bool append(const float* samples, std::uint32_t frames);
  // Pushes written data towards the disk without a full flush.
  bool barrier();
  // Keeps only frames [first, first + count), moved to the start of the data.
  bool keep(std::int64_t first, std::int64_t count);
  // Closes the writer, leaving a finished take, or deletes both files when `remove`.
  bool finish(bool remove);

  bool isOpen() const { return fd >= 0; }
  std::int64_t frameCount() const { return frames; }
  std::uint32_t channelCount() const { return channels; }

  static constexpr std::int64_t kHeaderBytes = 68;
  static constexpr std::int64_t kReserveStep = 16 * 1024 * 1024;

 private:
  bool writePairs(const unsigned char* pairs, std::size_t count);

  int fd = -1;
  int peaks_fd = -1;
  std::string path;
  std::string peaks_path;
  bool has_peaks = false;
  std::uint32_t channels = 0;
  std::int64_t data_offset = kHeaderBytes;
  std::int64_t frames = 0;
  std::int64_t allocated = 0;
  float block_min = 0;
  float block_max = 0;
  std::uint32_t block_fill = 0;
  std::int64_t blocks = 0;
  std::vector<unsigned char> pending;  // encoded pairs of one append
};

// The 68-byte take header with the given data-size field.
void caf_header(unsigned char out[68], std::uint32_t channels, std::int64_t data_size);

}  // namespace cv
