/*
 * Opens an audio file in one of four formats, writes samples to it and closes it. Operations after
 * opening check closed(), since close gives the handle away.
 */
#include "AudioCore/FileWriter.hpp"

namespace AudioCore {

std::expected<FileWriter, AudioError> FileWriter::open(const std::filesystem::path& file, Kind kind,
                                                       std::int64_t channels) {
  std::int32_t flat = CV_WRITER_WAV;
  // WAV and RF64 keep this 0, and kind.bitrate is then not range-checked either.
  std::uint32_t bitrate = 0;
  switch (kind.format) {
    case Kind::m4a:
      flat = CV_WRITER_M4A;
      bitrate = toU32(kind.bitrate);
      break;
    case Kind::mp3:
      flat = CV_WRITER_MP3;
      bitrate = toU32(kind.bitrate);
      break;
    case Kind::wav:
      flat = CV_WRITER_WAV;
      break;
    case Kind::rf64:
      flat = CV_WRITER_RF64;
      break;
  }
  cv_status status = CV_OK;
  cv_writer* raw = cv_writer_open(file.c_str(), flat, toU32(channels), bitrate, &status);
  if (raw == nullptr) return std::unexpected(audioError(status).value_or(AudioError::io));
  return FileWriter(raw);
}

std::expected<void, AudioError> FileWriter::write(const float* samples, std::int64_t frames) {
  // The count is converted before the closed check, so an out-of-range value aborts even on a
  // closed writer.
  const std::uint32_t count = toU32(frames);
  if (closed()) return std::unexpected(AudioError::state);
  return check(cv_writer_write(raw_.get(), samples, count));
}

std::span<const float> FileWriter::written() const {
  if (closed()) return {};
  std::uint64_t count = 0;
  const float* samples = cv_writer_written(raw_.get(), &count);
  if (samples == nullptr) return {};
  return {samples, static_cast<std::size_t>(count)};
}

std::expected<void, AudioError> FileWriter::close() {
  if (closed()) return std::unexpected(AudioError::state);
  // The handle is released before the outcome is known, so a failed close cannot be tried again.
  return check(cv_writer_close(raw_.release()));
}

}  // namespace AudioCore
