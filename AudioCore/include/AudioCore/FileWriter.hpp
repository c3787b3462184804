#pragma once
// Writes a delivery file from 48 kHz float frames: WAV or RF64 (24-bit), M4A (AAC) or MP3.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_files.h"

namespace AudioCore {

class FileWriter {
 public:
  struct Kind {
    enum Format { m4a, mp3, wav, rf64 } format;
    std::int64_t bitrate = 0;  // bits per second, for m4a and mp3
    static Kind M4a(std::int64_t bitrate) { return {m4a, bitrate}; }
    static Kind Mp3(std::int64_t bitrate) { return {mp3, bitrate}; }
    static Kind Wav() { return {wav, 0}; }
    static Kind Rf64() { return {rf64, 0}; }
    bool operator==(const Kind&) const = default;
  };

  // A writer never closed is closed when it goes, so the file is still finished.
  static std::expected<FileWriter, AudioError> open(const std::filesystem::path& file, Kind kind,
                                                    std::int64_t channels);

  std::expected<void, AudioError> write(const float* samples, std::int64_t frames);
  // WAV and RF64: the last write's samples as the file holds them (24-bit, with its dither),
  // exactly as decoding the file gives them back; empty for the other formats.
  std::span<const float> written() const;
  // Finishes the file; a second call is `state` and never reaches the freed writer.
  std::expected<void, AudioError> close();

  bool closed() const { return !raw_; }

 private:
  static void closeQuietly(cv_writer* raw) { cv_writer_close(raw); }
  explicit FileWriter(cv_writer* raw) : raw_(raw) {}
  Handle<cv_writer, &FileWriter::closeQuietly> raw_;
};

}  // namespace AudioCore
