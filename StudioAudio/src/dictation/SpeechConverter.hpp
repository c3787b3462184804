#pragma once
#include <memory>
#include <span>
#include <vector>

namespace StudioAudio {

// Converts mono 48 kHz float audio to a transcriber's rate, block after block. It is never told
// that the input ended, so the resampler's history runs on from one block to the next.
class SpeechConverter {
 public:
  // Nothing when no converter can be made for the rate.
  static std::unique_ptr<SpeechConverter> make(int rate);
  ~SpeechConverter();
  SpeechConverter(const SpeechConverter&) = delete;
  SpeechConverter& operator=(const SpeechConverter&) = delete;

  // The converted block; empty when the conversion failed or gave no frames yet.
  std::span<const float> convert(std::span<const float> block);

 private:
  SpeechConverter(void* soxr, int rate) : soxr_(soxr), rate_(rate) {}
  void* soxr_;  // null when the rate is 48 kHz already
  int rate_;
  std::vector<float> out_;
};

}  // namespace StudioAudio
