/*
 * Streams interleaved float frames into a CAF file and, when asked, one lowest/highest pair per
 * 256 frames into a second file. open writes a header with data size -1, append places its frames
 * after the ones already counted, and finish writes the exact size and trims the file. During
 * appends, frames and blocks give the next file positions and move on only after their own write
 * has succeeded. keep can shift a range to the front, but only for a writer without peaks.
 */
#include "takes/CafWriter.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "takes/PeakCode.hpp"
#include "core/Endian.hpp"
#include "core/FileIo.hpp"

namespace cv {

void caf_header(unsigned char out[68], std::uint32_t channels, std::int64_t data_size) {
  std::memset(out, 0, 68);
  std::memcpy(out, "caff", 4);
  out[4] = 0;
  out[5] = 1;  // version 1, flags 0
  std::memcpy(out + 8, "desc", 4);
  // The description body is 32 bytes from offset 20, so the data chunk starts at 52 and its size
  // field at 56.
  put_be64(out + 12, 32);
  put_be64(out + 20, std::bit_cast<std::uint64_t>(48000.0));
  std::memcpy(out + 28, "lpcm", 4);
  put_be32(out + 32, 3);  // float, little-endian
  put_be32(out + 36, channels * 4);
  put_be32(out + 40, 1);
  put_be32(out + 44, channels);
  put_be32(out + 48, 32);
  std::memcpy(out + 52, "data", 4);
  // A size of -1 becomes eight 0xFF bytes, which in CAF marks a data chunk running to the end of
  // the file. finish overwrites exactly these bytes.
  put_be64(out + 56, static_cast<std::uint64_t>(data_size));
  put_be32(out + 64, 0);  // edit count
}

CafWriter::~CafWriter() {
  if (isOpen()) finish(false);
}

bool CafWriter::open(const char* audio_path, const char* peaks, std::uint32_t channel_count) {
  // A take still being written is finished and kept before the fields are reused.
  if (isOpen()) finish(false);
  path = audio_path != nullptr ? audio_path : "";
  has_peaks = peaks != nullptr;
  peaks_path = has_peaks ? peaks : "";
  channels = channel_count;
  data_offset = kHeaderBytes;
  frames = allocated = blocks = 0;
  block_min = block_max = 0;
  block_fill = 0;

  bool createdAudio = false;
  bool createdPeaks = false;
  // Leaves the writer closed, with both descriptors at -1, so isOpen is false after a failed open.
  auto fail = [&] {
    if (fd >= 0) ::close(fd);
    if (peaks_fd >= 0) ::close(peaks_fd);
    fd = peaks_fd = -1;
    // Only what this call created is removed: an existing file is never touched.
    if (createdAudio) ::unlink(path.c_str());
    if (createdPeaks) ::unlink(peaks_path.c_str());
    return false;
  };
  if (audio_path == nullptr || channels == 0) return fail();

  // O_EXCL makes an existing path fail. The created flags are set only after a successful open, so
  // such a file is not unlinked.
  constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC;
  fd = ::open(path.c_str(), kFlags, 0644);
  if (fd < 0) return fail();
  createdAudio = true;
  if (has_peaks) {
    peaks_fd = ::open(peaks_path.c_str(), kFlags, 0644);
    if (peaks_fd < 0) return fail();
    createdPeaks = true;
    unsigned char ph[16];
    peaks_header(ph);
    if (!pwrite_all(peaks_fd, ph, sizeof ph, 0)) return fail();
  }
  unsigned char header[kHeaderBytes];
  caf_header(header, channels, -1);
  if (!pwrite_all(fd, header, sizeof header, 0)) return fail();
  // A failed reservation is not an error: allocated stays 0 and append asks again.
  if (reserve_space(fd, 0, kReserveStep - allocated)) allocated = kReserveStep;
  if (!barrier_sync(fd)) return fail();
  return true;
}

// Pair number blocks lives at 16 + 4 * blocks, so the third pair goes to offset 24.
bool CafWriter::writePairs(const unsigned char* pairs, std::size_t count) {
  if (!pwrite_all(peaks_fd, pairs, count * 4, kPeaksHeaderBytes + blocks * 4)) return false;
  blocks += static_cast<std::int64_t>(count);
  return true;
}

bool CafWriter::append(const float* samples, std::uint32_t n) {
  if (!isOpen()) return false;
  const std::int64_t frameBytes = std::int64_t{channels} * 4;
  const std::int64_t position = data_offset + frames * frameBytes;
  const std::int64_t length = std::int64_t{n} * frameBytes;
  // Reserves what is missing plus another 16 MiB, so that most small appends need no reservation.
  // If allocated is 16777216 and this write ends at 16777300, 84 + 16777216 more bytes are
  // requested.
  if (allocated < position + length) {
    if (reserve_space(fd, allocated, position + length - allocated + kReserveStep))
      allocated = position + length + kReserveStep;
  }
  if (length > 0 && !pwrite_all(fd, samples, static_cast<std::size_t>(length), position)) return false;

  pending.clear();
  if (has_peaks) {
    for (std::uint32_t f = 0; f < n; ++f) {
      // A whole block at once: the lowest and highest of its samples in lanes, each lane started
      // from the block's first sample as the frame-by-frame rule is (a NaN there is kept, later
      // ones are passed over), so both give the same values.
      if (block_fill == 0 && n - f >= kPeakBlockFrames) {
        const float* block = samples + std::size_t{f} * channels;
        const std::size_t count = std::size_t{kPeakBlockFrames} * channels;
        constexpr std::size_t lanes = 16;
        static_assert(kPeakBlockFrames % lanes == 0);
        float low[lanes], high[lanes];
        for (std::size_t l = 0; l < lanes; ++l) low[l] = high[l] = block[0];
        for (std::size_t i = 0; i < count; i += lanes)
          for (std::size_t l = 0; l < lanes; ++l) {
            const float s = block[i + l];
            low[l] = s < low[l] ? s : low[l];
            high[l] = s > high[l] ? s : high[l];
          }
        float lowest = low[0], highest = high[0];
        for (std::size_t l = 1; l < lanes; ++l) {
          if (low[l] < lowest) lowest = low[l];
          if (high[l] > highest) highest = high[l];
        }
        unsigned char pair[4];
        put_le16(pair, peak_encode(lowest));
        put_le16(pair + 2, peak_encode(highest));
        pending.insert(pending.end(), pair, pair + 4);
        // The loop's own increment adds the last frame of the block.
        f += kPeakBlockFrames - 1;
        continue;
      }
      const float* frame = samples + std::size_t{f} * channels;
      for (std::uint32_t c = 0; c < channels; ++c) {
        const float s = frame[c];
        if (block_fill == 0 && c == 0) {
          block_min = block_max = s;
        } else {
          if (s < block_min) block_min = s;
          if (s > block_max) block_max = s;
        }
      }
      // A partly filled block stays in block_min, block_max and block_fill between appends.
      if (++block_fill == kPeakBlockFrames) {
        unsigned char pair[4];
        put_le16(pair, peak_encode(block_min));
        put_le16(pair + 2, peak_encode(block_max));
        pending.insert(pending.end(), pair, pair + 4);
        block_fill = 0;
      }
    }
  }
  frames += n;
  // The peaks follow the audio, so a pair is written only for frames whose samples were written.
  if (has_peaks && !pending.empty()) return writePairs(pending.data(), pending.size() / 4);
  return true;
}

bool CafWriter::barrier() { return isOpen() && barrier_sync(fd); }

// Refused with peaks, because their pairs would no longer match the moved frames. Bytes after the
// kept range stay in the file until later appends overwrite them or finish cuts them off.
bool CafWriter::keep(std::int64_t first, std::int64_t count) {
  if (!isOpen() || first < 0 || count < 0 || has_peaks || first + count > frames) return false;
  const std::int64_t frameBytes = std::int64_t{channels} * 4;
  if (first > 0) {
    constexpr std::int64_t kPiece = 1024 * 1024;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(kPiece));
    const std::int64_t total = count * frameBytes;
    // The target lies before the source, so copying upwards in pieces never overwrites bytes still
    // to be read, even when the ranges overlap.
    for (std::int64_t done = 0; done < total; done += kPiece) {
      const std::int64_t piece = std::min(kPiece, total - done);
      if (!pread_all(fd, buffer.data(), static_cast<std::size_t>(piece), data_offset + first * frameBytes + done))
        return false;
      if (!pwrite_all(fd, buffer.data(), static_cast<std::size_t>(piece), data_offset + done)) return false;
    }
  }
  frames = count;
  return true;
}

bool CafWriter::finish(bool remove) {
  if (!isOpen()) return false;
  bool ok = true;
  // The last block may hold fewer than 256 frames and still gets its own pair.
  if (has_peaks && peaks_fd >= 0 && block_fill > 0) {
    unsigned char pair[4];
    put_le16(pair, peak_encode(block_min));
    put_le16(pair + 2, peak_encode(block_max));
    ok = pwrite_all(peaks_fd, pair, sizeof pair, kPeaksHeaderBytes + blocks * 4);
    blocks += 1;
    block_fill = 0;
  }
  const std::int64_t bytes = frames * std::int64_t{channels} * 4;
  unsigned char size[8];
  // The chunk size counts the 4-byte edit count too: 100 stereo frames are 800 bytes, the field
  // says 804 and the file ends at 868.
  put_be64(size, static_cast<std::uint64_t>(bytes + 4));
  // Each call stands left of && so that it runs even after an earlier failure; ok only collects
  // the results.
  ok = pwrite_all(fd, size, sizeof size, 56) && ok;
  // Cuts off reserved space and anything left behind by keep.
  ok = (::ftruncate(fd, data_offset + bytes) == 0) && ok;
  ok = full_sync(fd) && ok;
  ::close(fd);
  // From here isOpen is false, so a second finish returns false and the destructor does nothing.
  fd = -1;
  if (peaks_fd >= 0) {
    ok = (::fsync(peaks_fd) == 0) && ok;
    ::close(peaks_fd);
    peaks_fd = -1;
  }
  if (remove) {
    ::unlink(path.c_str());
    if (has_peaks) ::unlink(peaks_path.c_str());
  }
  return ok;
}

}  // namespace cv
