/*
 * Writes interleaved float samples to one delivery file, in a format fixed at open. The PCM kinds
 * reserve zeroed room for a header, put dithered 24-bit samples behind it and fill the header in
 * at close, when the frame count is known; MP3 runs through LAME and M4A through M4aEncoder. Calls
 * go open, write as often as needed, then close once. For PCM and MP3, `written` carries the file
 * position from call to call, and it advances only after a successful write.
 */
#include "files/FileWriter.hpp"

#include "Lame.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>

#include "core/FileIo.hpp"
#include "files/M4aEncoder.hpp"

namespace cv {
namespace {

// Bounds one LAME call, so its output buffer stays at or below 48,000 + 12,000 + 7,200 = 67,200
// bytes.
constexpr std::size_t kMp3Chunk = 48000;
constexpr std::size_t kLameFlushBytes = 7200;

lame_global_flags* lame_of(void* p) { return static_cast<lame_global_flags*>(p); }

// One step of the dither generator (xorshift64), as a uniform value in [0, 1).
double next_uniform(std::uint64_t& s) {
  // The state must never be 0, because these shifts would keep it at 0 for good.
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  // The top 53 bits fit a double exactly, and dividing by 2^53 keeps the result below 1.
  return static_cast<double>(s >> 11) / 9007199254740992.0;
}

}  // namespace

std::unique_ptr<FileWriter> FileWriter::open(const char* path, std::int32_t kind, std::uint32_t channels,
                                             std::uint32_t bitRate, cv_status& status) {
  // The status is set ahead of the steps it describes, so an early return carries the right code.
  // Returning null also destroys the half-built writer, which closes whatever it had opened.
  status = CV_ERR_ARGUMENT;
  if (path == nullptr || kind < 0 || kind > 3) return nullptr;
  auto w = std::make_unique<FileWriter>();
  w->kind = static_cast<std::uint32_t>(kind);
  // 0 channels become 1 and 6 become 2; the samples given to write must be interleaved with this
  // adjusted count.
  w->channels = channels == 0 ? 1 : (channels > 2 ? 2 : channels);
  w->path = path;
  switch (w->kind) {
    case kWav:
    case kRf64: {
      // Must equal the size of the header that pcm_header builds, since samples start right behind
      // it.
      w->headerLength = w->kind == kWav ? 44 : 80;
      w->fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      const std::vector<unsigned char> zeros(static_cast<std::size_t>(w->headerLength), 0);
      if (w->fd < 0 || !pwrite_all(w->fd, zeros.data(), zeros.size(), 0)) {
        status = CV_ERR_IO;
        return nullptr;
      }
      break;
    }
    case kMp3: {
      w->fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      status = CV_ERR_IO;
      if (w->fd < 0) return nullptr;
      status = CV_ERR_FORMAT;
      lame_global_flags* gf = lame_init();
      if (gf == nullptr) return nullptr;
      w->lame = gf;
      lame_set_in_samplerate(gf, 48000);
      // Input stays at 48 kHz and LAME resamples it to 44.1 kHz.
      lame_set_out_samplerate(gf, 44100);
      lame_set_num_channels(gf, static_cast<int>(w->channels));
      lame_set_mode(gf, w->channels == 2 ? JOINT_STEREO : MONO);
      lame_set_VBR(gf, vbr_off);
      // LAME takes kilobits: 192,000 becomes 192, and a remainder below 1,000 is dropped.
      lame_set_brate(gf, static_cast<int>(bitRate / 1000));
      lame_set_quality(gf, 2);
      // With the tag on, LAME emits a placeholder frame first, which closeMp3 later overwrites at
      // offset 0.
      lame_set_bWriteVbrTag(gf, 1);
      if (lame_init_params(gf) < 0) return nullptr;
      break;
    }
    case kM4a: {
      bool unwritable = false;
      w->m4a = M4aEncoder::open(w->path, w->channels, bitRate, unwritable);
      if (!w->m4a) {
        status = unwritable ? CV_ERR_IO : CV_ERR_FORMAT;
        return nullptr;
      }
      break;
    }
  }
  status = CV_OK;
  return w;
}

// Cleans up a writer that was never closed. A completed close has already reset these members, so
// nothing is released twice.
FileWriter::~FileWriter() {
  if (lame != nullptr) lame_close(lame_of(lame));
  if (fd >= 0) ::close(fd);
}

cv_status FileWriter::write(const float* samples, std::uint32_t frames) {
  if (closed) return CV_ERR_STATE;
  if (frames == 0) return CV_OK;
  if (samples == nullptr) return CV_ERR_ARGUMENT;
  switch (kind) {
    case kWav:
    case kRf64:
      return writePcm(samples, frames);
    case kMp3:
      return writeMp3(samples, frames);
    default:
      return m4a->write(samples, frames) ? CV_OK : CV_ERR_IO;
  }
}

cv_status FileWriter::writePcm(const float* samples, std::uint32_t frames) {
  const std::uint64_t count = std::uint64_t{frames} * channels;
  if (kind == kWav) {
    // The WAV size field has 32 bits and counts all but the first 8 bytes, hence 36 of the 44
    // header bytes. Stereo takes 6 bytes a frame, so 715,827,876 frames still fit. A block that
    // would pass the limit is refused before any of it is written.
    const std::uint64_t after = (static_cast<std::uint64_t>(written) + frames) * channels * 3 + 36;
    if (after >= 4294967296ULL) return CV_ERR_ARGUMENT;
  }
  bytes.resize(count * 3);
  last.resize(count);
  // Stays 0 until the block is on disk, so a failed write does not present `last` as written
  // samples.
  lastFrames = 0;
  unsigned char* out = bytes.data();
  for (std::uint64_t i = 0; i < count; ++i) {
    // The difference of two uniform draws is triangular dither of up to one step either way. The
    // state runs on between writes, so splitting a signal into other block sizes does not change
    // its bytes.
    const double u1 = next_uniform(dither);
    const double u2 = next_uniform(dither);
    double v = std::nearbyint(static_cast<double>(samples[i]) * 8388607.0 + (u1 - u2));
    // NaN has no level: it is written as silence rather than converted undefinedly.
    if (std::isnan(v)) v = 0;
    // Dither can push full scale over the top: 1.0 with +0.7 rounds to 8,388,608 and is held at
    // 8,388,607. Clamping comes before the cast, which is undefined for values out of range.
    if (v > 8388607.0) v = 8388607.0;
    if (v < -8388608.0) v = -8388608.0;
    const auto s = static_cast<std::int32_t>(v);
    // Divides by 2^23 although the input was scaled by 2^23 - 1, so an undithered 1.0 comes back
    // just below 1.
    last[i] = static_cast<float>(s) * (1.0f / 8388608.0f);
    // Little-endian, lowest byte first: -2 is stored as FE FF FF.
    out[0] = static_cast<unsigned char>(s & 0xFF);
    out[1] = static_cast<unsigned char>((s >> 8) & 0xFF);
    out[2] = static_cast<unsigned char>((s >> 16) & 0xFF);
    out += 3;
  }
  const auto offset = static_cast<off_t>(headerLength + written * static_cast<std::int64_t>(channels) * 3);
  if (!pwrite_all(fd, bytes.data(), bytes.size(), offset)) return CV_ERR_IO;
  written += frames;
  lastFrames = frames;
  return CV_OK;
}

cv_status FileWriter::writeMp3(const float* samples, std::uint32_t frames) {
  lame_global_flags* gf = lame_of(lame);
  for (std::size_t at = 0; at < frames;) {
    const std::size_t n = std::min<std::size_t>(kMp3Chunk, frames - at);
    // LAME's worst case is 1.25 bytes a sample plus 7,200; the extra 7 covers the rounding of n /
    // 4.
    bytes.resize(n + n / 4 + 7200);
    const float* chunk = samples + at * channels;
    int got = 0;
    if (channels == 2)
      got = lame_encode_buffer_interleaved_ieee_float(gf, chunk, static_cast<int>(n), bytes.data(),
                                                      static_cast<int>(bytes.size()));
    else
      got = lame_encode_buffer_ieee_float(gf, chunk, chunk, static_cast<int>(n), bytes.data(),
                                          static_cast<int>(bytes.size()));
    if (got < 0) return CV_ERR_FORMAT;
    // 0 is normal: LAME holds samples back until it can complete a frame.
    if (got > 0) {
      if (!pwrite_all(fd, bytes.data(), static_cast<std::size_t>(got), static_cast<off_t>(written))) return CV_ERR_IO;
      written += got;
    }
    at += n;
  }
  return CV_OK;
}

bool FileWriter::closePcm() {
  const auto header = pcm_header(kind == kRf64, channels, written);
  bool ok = pwrite_all(fd, header.data(), header.size(), 0);
  // The sync stands left of `&&` so that it runs even after a failed header write.
  ok = full_sync(fd) && ok;
  ::close(fd);
  fd = -1;
  return ok;
}

bool FileWriter::closeMp3() {
  lame_global_flags* gf = lame_of(lame);
  bool ok = true;
  bytes.resize(kLameFlushBytes);
  const int flushed = lame_encode_flush(gf, bytes.data(), static_cast<int>(bytes.size()));
  if (flushed < 0) {
    ok = false;
  } else if (flushed > 0) {
    ok = pwrite_all(fd, bytes.data(), static_cast<std::size_t>(flushed), static_cast<off_t>(written));
    if (ok) written += flushed;
  }
  if (ok) {
    // A size of 0 means there is no tag, and one above the buffer means it was not copied; both
    // fail the close.
    const std::size_t tag = lame_get_lametag_frame(gf, bytes.data(), bytes.size());
    ok = tag > 0 && tag <= bytes.size() && pwrite_all(fd, bytes.data(), tag, 0);
  }
  ok = ok && full_sync(fd);
  lame_close(gf);
  lame = nullptr;
  ::close(fd);
  fd = -1;
  return ok;
}

bool FileWriter::closeM4a() {
  // The encoder must finish and let go of the file before it is reopened by path to clear its
  // times.
  bool ok = m4a->finish();
  m4a.reset();
  if (!ok) return false;
  const int f = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (f < 0) return false;
  const off_t size = ::lseek(f, 0, SEEK_END);
  ok = size >= 1 && clear_mp4_times(f, size);
  ok = ok && full_sync(f);
  ::close(f);
  return ok;
}

cv_status FileWriter::close() {
  if (closed) return CV_ERR_STATE;
  // Set before the work, so a failed close cannot be repeated on handles already released.
  closed = true;
  bool ok = false;
  switch (kind) {
    case kWav:
    case kRf64:
      ok = closePcm();
      break;
    case kMp3:
      ok = closeMp3();
      break;
    default:
      ok = closeM4a();
      break;
  }
  return ok ? CV_OK : CV_ERR_IO;
}

}  // namespace cv
