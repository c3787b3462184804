#pragma once
// One written pass of a delivery file. Blocks of the rendered mix (zeros past its end) go
// through the file's own limiter and writer on a thread of their own, so that one rendering
// can feed several files at once; the first `latency` limited frames are dropped, so the file
// gets exactly `length` frames. A WAV is measured from its samples as written, dither and
// all, while it is written; the other formats are decoded once the file is closed.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "AudioCore/FileWriter.hpp"
#include "AudioCore/Limiter.hpp"
#include "AudioCore/Loudness.hpp"
#include "AudioCore/Meter.hpp"
#include "AudioCore/Renderer.hpp"
#include "BlockPipe.hpp"
#include "StudioAudio/export/ExportError.hpp"
#include "StudioAudio/export/ExportFile.hpp"
#include "StudioAudio/export/ExportFinishing.hpp"

namespace StudioAudio::Finishing {

class FilePass {
 public:
  // Removes what is at `partial` and starts the file there.
  static std::expected<std::unique_ptr<FilePass>, ExportError> open(const ExportFile& file,
                                                                    const std::filesystem::path& partial,
                                                                    std::int64_t length, double gain, double ceiling);
  FilePass(const FilePass&) = delete;
  FilePass& operator=(const FilePass&) = delete;

  // The frames a pass takes: the mix's length and the limiter's latency.
  std::int64_t total() const { return total_; }
  // The next block of the mix, in order from frame 0; answers the writer's failure once it failed.
  std::expected<void, ExportError> take(const float* rendered, std::int64_t frames);
  // Waits until the writer has every block taken; its failure, if any.
  std::expected<void, ExportError> drain();
  // Drains, closes the file and measures it. A failed write is reported first.
  std::expected<AudioCore::Loudness, ExportError> finish(std::stop_token stop);

 private:
  FilePass(AudioCore::FileWriter writer, std::unique_ptr<AudioCore::Limiter> limiter, std::int64_t length, bool wav,
           std::filesystem::path partial);
  std::expected<void, ExportError> written(const float* rendered, std::int64_t frames);

  AudioCore::FileWriter writer_;
  std::unique_ptr<AudioCore::Limiter> limiter_;
  std::unique_ptr<AudioCore::Meter> meter_;  // a WAV's, of the samples as written
  std::filesystem::path partial_;
  std::int64_t latency_;
  std::int64_t total_;
  std::int64_t limited_ = 0;  // frames through the limiter so far (the writer's thread)
  std::vector<float> output_;
  std::unique_ptr<BlockPipe> pipe_;  // last: its thread ends before anything it uses goes
};

// Renders the mix over `total` frames in blocks of `block` frames (zeros past `length`) and hands
// each block to `each`. Progress is the frames processed so far.
std::expected<void, ExportError> blocks(AudioCore::Renderer& renderer, std::int64_t length, std::int64_t total,
                                        const BlockSink& each, const PassProgress& progress, std::stop_token stop);

// Renders the mix once, in blocks of `block` frames over the passes' total (zeros past
// `length`; the passes of one mix share it), and hands every block to each pass. Progress is the frames processed so
// far.
std::expected<void, ExportError> feed(AudioCore::Renderer& renderer, std::int64_t length,
                                      std::span<FilePass* const> passes, const PassProgress& progress,
                                      std::stop_token stop);

}  // namespace StudioAudio::Finishing
