/*
 * Opens an audio file for decoding and reads samples in pieces sized by the caller, turning a
 * negative count from the library into a format error.
 */
#include "AudioCore/Decoder.hpp"

namespace AudioCore {

std::expected<Decoder, AudioError> Decoder::open(const std::filesystem::path& file) {
  std::uint32_t channels = 0;
  std::uint64_t frames = 0;
  cv_status status = CV_OK;
  cv_decoder* raw = cv_decoder_open(file.c_str(), 1.0, &channels, &frames, &status);
  if (raw == nullptr) return std::unexpected(audioError(status).value_or(AudioError::format));
  Decoder decoder(raw, static_cast<int>(channels));
  // A length above INT64_MAX does not fit the signed field and is stored as 0.
  decoder.frames = frames > std::uint64_t(INT64_MAX) ? 0 : static_cast<std::int64_t>(frames);
  return decoder;
}

Decoder::Decoder(cv_decoder* handle, int count) : channels(count), raw_(handle) {}

std::expected<std::int64_t, AudioError> Decoder::read(float* samples, std::int64_t wanted) {
  const std::int64_t got = cv_decoder_read(raw(), samples, toU32(wanted));
  if (got < 0) return std::unexpected(AudioError::format);
  return got;
}

}  // namespace AudioCore
