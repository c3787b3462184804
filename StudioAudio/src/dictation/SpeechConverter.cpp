/*
 * Brings mono 48 kHz blocks to another rate through one soxr stream, whose state carries over from
 * block to block, so blocks must come in order.
 */
#include "SpeechConverter.hpp"

#include "Soxr.hpp"

#include <cstdint>

namespace StudioAudio {

std::unique_ptr<SpeechConverter> SpeechConverter::make(int rate) {
  if (rate <= 0) return nullptr;
  // A null resampler marks the rate that needs no work; convert() then returns its input as it is.
  if (rate == 48000) return std::unique_ptr<SpeechConverter>(new SpeechConverter(nullptr, rate));
  soxr_error_t error = nullptr;
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_t soxr = soxr_create(48000, rate, 1, &error, &io, &quality, nullptr);
  if (error != nullptr || soxr == nullptr) return nullptr;
  return std::unique_ptr<SpeechConverter>(new SpeechConverter(soxr, rate));
}

SpeechConverter::~SpeechConverter() {
  if (soxr_ != nullptr) soxr_delete(static_cast<soxr_t>(soxr_));
}

// The result views either the caller's block or out_, which the next call overwrites. For 48000
// frames at rate 16000 the room is 16000 + 32.
std::span<const float> SpeechConverter::convert(std::span<const float> block) {
  if (soxr_ == nullptr) return block;
  // Room: the frames at the new rate, rounded up, and a little more.
  std::size_t room = std::size_t((std::int64_t(block.size()) * rate_ + 47999) / 48000) + 32;
  out_.resize(room);
  std::size_t done = 0, made = 0;
  soxr_error_t error =
      soxr_process(static_cast<soxr_t>(soxr_), block.data(), block.size(), &done, out_.data(), out_.size(), &made);
  if (error != nullptr) return {};
  return std::span<const float>(out_.data(), made);
}

}  // namespace StudioAudio
