/*
 * Writes a source's audio as a mono M4A file. Blocks are decoded, stereo is averaged to one
 * channel, and the result goes to the encoder until the decoder reports its end. A failure during
 * writing closes the writer and deletes the unfinished file.
 */
#include "StudioAudio/TranscriptAudio.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "Handles.hpp"

namespace StudioAudio::TranscriptAudio {

namespace fs = std::filesystem;
using AudioCore::AudioError;

std::expected<void, AudioError> write(const VezuveVor::Source& source, const VezuveVor::EpisodePackage& package,
                                      const fs::path& destination, const std::function<void(double)>& progress) {
  std::error_code ignored;
  // Removed before the source is even checked, so an older file is not mistaken for the result of
  // a failed call.
  fs::remove(destination, ignored);
  // A path that leaves the package is no file of it.
  auto file = package.file(source.file);
  if (!file) return std::unexpected(AudioError::io);

  std::uint32_t channels = 0;
  std::uint64_t total = 0;
  cv_status status = CV_OK;
  DecoderHandle decoder(cv_decoder_open(file->c_str(), &channels, &total, &status, 1.0));
  if (!decoder) return std::unexpected(AudioCore::createError(status));
  channels = std::clamp<std::uint32_t>(channels, 1, 2);

  cv_writer* writer = cv_writer_open(destination.c_str(), CV_WRITER_M4A, 1, bitrate, &status);
  if (writer == nullptr) return std::unexpected(AudioCore::createError(status));

  // The writer is a plain pointer and must be closed exactly once: here on an early failure, or
  // after the loop.
  auto abandon = [&](AudioError error) -> std::expected<void, AudioError> {
    (void)cv_writer_close(writer);
    fs::remove(destination, ignored);
    return std::unexpected(error);
  };

  constexpr std::int64_t blockFrames = 8192;
  constexpr std::int64_t reportEvery = 524288;
  std::vector<float> samples(static_cast<std::size_t>(blockFrames) * channels);
  std::vector<float> mono(blockFrames);
  // A source without a known length divides by 1, and the cap keeps its progress at 1.0.
  const double frames = source.frames > 0 ? static_cast<double>(source.frames) : 1.0;
  std::int64_t written = 0;
  for (;;) {
    const std::int64_t read = cv_decoder_read(decoder.get(), samples.data(), static_cast<std::uint32_t>(blockFrames));
    if (read < 0) return abandon(AudioError::format);
    if (read == 0) break;
    const float* block = samples.data();
    if (channels == 2) {
      // Halving the sum keeps the level in range: 0.8 and 0.4 give 0.6, and two full-scale samples
      // give 1.0.
      for (std::int64_t i = 0; i < read; ++i) mono[i] = (samples[2 * i] + samples[2 * i + 1]) * 0.5f;
      block = mono.data();
    }
    if (auto error = AudioCore::audioError(cv_writer_write(writer, block, static_cast<std::uint32_t>(read))))
      return abandon(*error);
    written += read;
    // With full blocks this reports every 64th one, as 64 times 8192 is 524288.
    if (written % reportEvery == 0 && progress) progress(std::min(1.0, static_cast<double>(written) / frames));
  }
  // Closing finishes the file and can itself fail. The writer is gone either way, so abandon()
  // must not be used here, as it would close it twice.
  if (auto error = AudioCore::audioError(cv_writer_close(writer))) {
    fs::remove(destination, ignored);
    return std::unexpected(*error);
  }
  return {};
}

}  // namespace StudioAudio::TranscriptAudio
