/*
 * Writes a rendered mix to files through a limiter, one pass per file. The rendering side calls
 * take, which only pushes to the pipe; written then runs on the pipe's thread, where it limits,
 * drops the latency and writes. That thread uses limited_, output_, the writer and the meter, so
 * finish drains the pipe before it touches any of them.
 */
#include "FilePass.hpp"

#include <algorithm>
#include <system_error>

#include "StudioAudio/export/ExportFormat.hpp"

namespace StudioAudio::Finishing {

namespace fs = std::filesystem;

std::expected<std::unique_ptr<FilePass>, ExportError> FilePass::open(const ExportFile& file, const fs::path& partial,
                                                                     std::int64_t length, double gain, double ceiling) {
  auto limiter = limiterFor(gain, ceiling);
  std::error_code ignored;
  // A failed removal is ignored, because the open that follows reports a path that can't be
  // written.
  fs::remove(partial, ignored);
  auto writer = AudioCore::FileWriter::open(partial, writerKind(file.format, length), 2);
  if (!writer) return std::unexpected(ExportError::notOpened(writer.error(), partial));
  return std::unique_ptr<FilePass>(
      new FilePass(std::move(*writer), std::move(limiter), length, file.format == ExportFormat::wav, partial));
}

// Members initialise in declaration order: latency_ reads limiter_, total_ reads latency_, and
// pipe_ comes after all its callback uses. The callback captures this, so the object must not
// move.
FilePass::FilePass(AudioCore::FileWriter writer, std::unique_ptr<AudioCore::Limiter> limiter, std::int64_t length,
                   bool wav, fs::path partial)
    : writer_(std::move(writer)),
      limiter_(std::move(limiter)),
      meter_(wav ? std::make_unique<AudioCore::Meter>(2) : nullptr),
      partial_(std::move(partial)),
      latency_(limiter_->latency()),
      total_(std::max<std::int64_t>(length, 0) + latency_),
      output_(static_cast<std::size_t>(block) * 2),
      pipe_(std::make_unique<BlockPipe>(
          [this](const float* rendered, std::int64_t frames) { return written(rendered, frames); }, block)) {}

std::expected<void, ExportError> FilePass::take(const float* rendered, std::int64_t frames) {
  return pipe_->push(rendered, frames);
}

// On the writer's thread: the block through the limiter, then what follows the latency to the file.
std::expected<void, ExportError> FilePass::written(const float* rendered, std::int64_t frames) {
  limiter_->process(rendered, output_.data(), frames);
  // With a latency of 100 and blocks of 64, the first call skips 64 frames and writes none, the
  // second skips 36 and writes 28, and later ones skip 0.
  const std::int64_t skip = std::clamp<std::int64_t>(latency_ - limited_, 0, frames);
  limited_ += frames;
  if (frames == skip) return {};
  if (auto wrote = writer_.write(output_.data() + skip * 2, frames - skip); !wrote)
    return std::unexpected(ExportError::audioError(wrote.error()));
  // Read after the write, so the meter gets the samples this block became in the file.
  if (meter_) meter_->add(writer_.written().data(), frames - skip);
  return {};
}

std::expected<void, ExportError> FilePass::drain() { return pipe_->finish(); }

std::expected<AudioCore::Loudness, ExportError> FilePass::finish(std::stop_token stop) {
  if (auto drained = drain(); !drained) return std::unexpected(drained.error());
  if (auto closed = writer_.close(); !closed) return std::unexpected(ExportError::audioError(closed.error()));
  if (meter_) return meter_->result();
  return measureFile(partial_, stop);
}

std::expected<void, ExportError> blocks(AudioCore::Renderer& renderer, std::int64_t length, std::int64_t total,
                                        const BlockSink& each, const PassProgress& progress, std::stop_token stop) {
  std::vector<float> input(static_cast<std::size_t>(block) * 2);
  for (std::int64_t position = 0; position < total;) {
    if (stop.stop_requested()) return std::unexpected(ExportError::cancel());
    const std::int64_t n = std::min(block, total - position);
    // With blocks of 512, length 1000 and total 1100, the second block renders 488 frames and gets
    // 24 zeros; the third has 76 frames, all zeros, which push the limiter's last frames out.
    const std::int64_t rendered = std::clamp<std::int64_t>(length - position, 0, n);
    if (rendered > 0 && renderer.render(position, rendered, input.data()) != 0)
      return std::unexpected(ExportError::unreadableSource());
    std::fill(input.begin() + rendered * 2, input.begin() + n * 2, 0.0f);
    if (auto done = each(input.data(), n); !done) return done;
    const std::int64_t before = position;
    position += n;
    // Integer division makes this true only when the block crosses a multiple of progressInterval.
    if (progress && position / progressInterval > before / progressInterval) progress(position);
  }
  return {};
}

std::expected<void, ExportError> feed(AudioCore::Renderer& renderer, std::int64_t length,
                                      std::span<FilePass* const> passes, const PassProgress& progress,
                                      std::stop_token stop) {
  // front() below needs at least one pass.
  if (passes.empty()) return {};
  return blocks(
      renderer, length, passes.front()->total(),
      [&](const float* input, std::int64_t n) -> std::expected<void, ExportError> {
        for (FilePass* pass : passes)
          if (auto taken = pass->take(input, n); !taken) return taken;
        return {};
      },
      progress, stop);
}

}  // namespace StudioAudio::Finishing
