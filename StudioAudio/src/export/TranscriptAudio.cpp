/*
 * Decodes a source of an episode package block by block, mixes it down to mono and writes it as
 * M4A. Any failure after the writer opens also removes the destination, so no partial file is left
 * there.
 */
#include "StudioAudio/export/TranscriptAudio.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "AudioCore/Decoder.hpp"
#include "AudioCore/FileWriter.hpp"

namespace StudioAudio::TranscriptAudio {

namespace fs = std::filesystem;
using AudioCore::AudioError;

std::expected<void, AudioError> write(const VezuveVor::Source& source, const VezuveVor::EpisodePackage& package,
                                      const fs::path& destination, const std::function<void(double)>& progress) {
  // Goes first, so even a source that can't be found or decoded leaves no older file to be taken
  // for the new one.
  std::error_code ignored;
  fs::remove(destination, ignored);
  // A path that leaves the package (a link that leads out included) is no file of it.
  auto file = package.locate(source.file);
  if (!file) return std::unexpected(AudioError::io);

  auto decoder = AudioCore::Decoder::open(file->path());
  if (!decoder) return std::unexpected(decoder.error());
  const int channels = std::clamp(decoder->channels, 1, 2);

  auto opened = AudioCore::FileWriter::open(destination, AudioCore::FileWriter::Kind::M4a(bitrate), 1);
  if (!opened) return std::unexpected(opened.error());
  auto& writer = *opened;

  // Closes the writer before removing its file; the first error is returned, not one from the
  // close.
  auto abandon = [&](AudioError error) -> std::expected<void, AudioError> {
    (void)writer.close();
    fs::remove(destination, ignored);
    return std::unexpected(error);
  };

  constexpr std::int64_t blockFrames = 8192;
  constexpr std::int64_t reportEvery = 524288;
  std::vector<float> samples(static_cast<std::size_t>(blockFrames) * static_cast<std::size_t>(channels));
  std::vector<float> mono(blockFrames);
  // An unknown length becomes 1, which avoids dividing by zero; reports then show 1.0 through the
  // cap below.
  const double frames = source.frames > 0 ? static_cast<double>(source.frames) : 1.0;
  std::int64_t written = 0;
  for (;;) {
    auto read = decoder->read(samples.data(), blockFrames);
    if (!read) return abandon(read.error());
    if (*read == 0) break;
    const float* block = samples.data();
    if (channels == 2) {
      // Halving the sum keeps the mix in range: 1.0 and 0.5 give 0.75.
      for (std::int64_t i = 0; i < *read; ++i) mono[i] = (samples[2 * i] + samples[2 * i + 1]) * 0.5f;
      block = mono.data();
    }
    if (auto wrote = writer.write(block, *read); !wrote) return abandon(wrote.error());
    written += *read;
    // 524288 frames are 64 full blocks. For a source of 1048576 frames the first report is 0.5.
    if (written % reportEvery == 0 && progress) progress(std::min(1.0, static_cast<double>(written) / frames));
  }
  // A failed close has closed the writer already.
  if (auto closed = writer.close(); !closed) {
    fs::remove(destination, ignored);
    return std::unexpected(closed.error());
  }
  return {};
}

}  // namespace StudioAudio::TranscriptAudio
