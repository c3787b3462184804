#pragma once
// Decodes a local audio file to interleaved float frames at 48 kHz, one or two channels.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "AudioCore/AudioCore.hpp"
#include "AudioCore/Handle.hpp"
#include "cv_files.h"

namespace AudioCore {

class Decoder {
 public:
  // `io` for a missing file, `format` for anything that cannot be decoded.
  static std::expected<Decoder, AudioError> open(const std::filesystem::path& file);

  // Frames decoded into `samples` (frames × channels floats); 0 at the end of the file.
  std::expected<std::int64_t, AudioError> read(float* samples, std::int64_t frames);

  cv_decoder* raw() const { return raw_.get(); }
  int channels;
  std::int64_t frames = 0;  // the length the file gives, at 48 kHz; an estimate for some formats

 private:
  Decoder(cv_decoder* raw, int channels);
  Handle<cv_decoder, &cv_decoder_close> raw_;
};

}  // namespace AudioCore
