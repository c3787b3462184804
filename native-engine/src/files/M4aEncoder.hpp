#pragma once
// AAC at 48 kHz in an M4A (MP4) file, through FFmpeg's native AAC encoder and mp4 muxer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct AVStream;

namespace cv {

class M4aEncoder {
 public:
  // Null on failure, with unwritable set when the file itself could not be created.
  static std::unique_ptr<M4aEncoder> open(const std::string& path, std::uint32_t channels, std::uint32_t bitRate,
                                          bool& unwritable);
  ~M4aEncoder();
  M4aEncoder(const M4aEncoder&) = delete;
  M4aEncoder& operator=(const M4aEncoder&) = delete;

  bool write(const float* samples, std::uint32_t frames);
  // Encodes what is left, flushes the encoder and writes the container's index.
  bool finish();

 private:
  M4aEncoder() = default;
  bool encodeFrame(std::uint32_t frames);
  bool drain();

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::uint32_t channels_ = 1;
  std::int64_t pts_ = 0;
  bool headerWritten_ = false;
  bool finished_ = false;
  // Samples of the next 1,024-frame packet, per channel.
  std::vector<float> planes_[2];
  std::uint32_t filled_ = 0;
};

}  // namespace cv
