#pragma once
// Decodes a local audio file (or a movie's audio) to interleaved float frames at 48 kHz
// through FFmpeg, keeping the file's first one or two channels. The file is read and decoded a
// few frames ahead on a thread of its own while the caller's thread resamples what came.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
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
  // Converts decoded frames until at least `frames` frames are pending or the stream ends;
  // false on failure.
  bool fill(std::size_t frames);
  // The reading thread: reads and decodes into `ready_` until the end, a failure or the stop.
  void decodeAhead();
  // The next decoded frame, or null at the end (`end_` says which).
  AVFrame* nextDecoded();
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
  bool inputDone_ = false;  // the reading thread's
  bool flushed_ = false;
  // Decoded frames handed from the reading thread, at most kAhead at once.
  static constexpr std::size_t kAhead = 16;
  enum class End { none, finished, failed };
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<AVFrame*> ready_;
  End end_ = End::none;
  bool stopping_ = false;
  std::thread reader_;
  // Converted frames of all file channels, not yet handed out, from `pendingStart_` on.
  std::vector<float> pending_;
  std::size_t pendingStart_ = 0;
  std::uint64_t replaced_ = 0;
  std::vector<float> scratch_;
};

}  // namespace cv
