#pragma once
// Decodes a local audio file (or a movie's audio) to interleaved float frames at 48 kHz
// through FFmpeg, keeping the file's first one or two channels.
#include <cstdint>
#include <memory>
#include <vector>

#include "cv_core.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

namespace cv {

class Decoder {
 public:
  // Opens `path` at `speed`; null with the status on failure.
  static std::unique_ptr<Decoder> open(const char* path, double speed, cv_status& status);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Up to `frames` frames into `out` (frames × channels() floats); 0 at the end, -1 on failure.
  std::int64_t read(float* out, std::uint32_t frames);

  std::uint32_t fileChannels() const { return fileChannels_; }
  std::uint32_t channels() const { return channels_; }
  std::uint64_t estimatedFrames() const { return estimated_; }
  // How many samples so far were NaN or infinite in the file and were decoded as 0.
  std::uint64_t replacedSamples() const { return replaced_; }

 private:
  Decoder() = default;
  // Decodes until at least `frames` frames are pending or the stream ends; false on failure.
  bool fill(std::size_t frames);
  bool convert(AVFrame* frame);
  // Sets a float frame's NaN and infinite samples to 0 before they reach the resampler,
  // which would spread them; false when the frame cannot be made writable.
  bool silenceNonFinite(AVFrame* frame);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwrContext* swr_ = nullptr;
  int stream_ = -1;
  std::uint32_t fileChannels_ = 0;
  std::uint32_t channels_ = 0;
  std::uint64_t estimated_ = 0;
  int inRate_ = 0;
  int outRate_ = 0;
  bool inputDone_ = false;
  bool decoderDone_ = false;
  bool flushed_ = false;
  // Converted frames of all file channels, not yet handed out, from `pendingStart_` on.
  std::vector<float> pending_;
  std::size_t pendingStart_ = 0;
  std::uint64_t replaced_ = 0;
  std::vector<float> scratch_;
};

}  // namespace cv
