/*
 * Serves windows of the decoded audio from a buffer that slides forward. piece() turns its bounds
 * into positions at the transcriber's rate, has readBlock() decode, mix and convert until the
 * buffer reaches the end bound, then drops what lies before the start.
 */
#include "PieceReader.hpp"

#include <algorithm>

#include "VezuveVor/time/Frames.hpp"
#include "Wide.hpp"

namespace StudioAudio::Dictation {

namespace {
constexpr std::int64_t block = VezuveVor::framesPerSecond;
}

PieceReader::PieceReader(AudioCore::Decoder decoder, std::unique_ptr<SpeechConverter> converter, int rate)
    : decoder_(std::move(decoder)), converter_(std::move(converter)), rate_(rate) {
  samples_.resize(std::size_t(block) * std::size_t(decoder_.channels));
  mono_.resize(std::size_t(block));
}

// Rounds down, the same way for both bounds, so adjoining pieces meet without a gap: at rate
// 16000, frame 72000 gives 24000.
std::int64_t PieceReader::at(std::int64_t frame) const {
  return std::int64_t(Wide(std::clamp<std::int64_t>(frame, 0, VezuveVor::timeLimit)) * rate_ /
                      VezuveVor::framesPerSecond);
}

void PieceReader::readBlock() {
  auto read = decoder_.read(samples_.data(), block);
  // A read error ends the input there; what was read is still recognised.
  if (!read || *read <= 0) {
    ended_ = true;
    return;
  }
  read_ += *read;
  const auto frames = std::size_t(*read);
  const int channels = decoder_.channels;
  for (std::size_t f = 0; f < frames; ++f)
    mono_[f] = channels == 2 ? (samples_[2 * f] + samples_[2 * f + 1]) * 0.5f : samples_[f];
  auto converted = converter_->convert(std::span<const float>(mono_.data(), frames));
  kept_.insert(kept_.end(), converted.begin(), converted.end());
}

std::span<const float> PieceReader::piece(std::int64_t from, std::int64_t to) {
  const std::int64_t first = at(from), last = at(to);
  while (!ended_ && base_ + std::int64_t(kept_.size()) < last) readBlock();
  // With base_ 0 and 32000 samples kept, a first of 24000 drops 24000 and leaves 8000 to serve the
  // overlap.
  const std::int64_t drop = std::clamp<std::int64_t>(first - base_, 0, std::int64_t(kept_.size()));
  kept_.erase(kept_.begin(), kept_.begin() + drop);
  base_ += drop;
  const std::int64_t length = std::clamp<std::int64_t>(last - base_, 0, std::int64_t(kept_.size()));
  // Points into kept_, so the next call may invalidate it.
  return std::span<const float>(kept_.data(), std::size_t(length));
}

}  // namespace StudioAudio::Dictation
