#pragma once
// Hands limited blocks to their consumer (a file writer) on a thread of its own, so that the
// next blocks are rendered and limited while the encoder works on the last ones. Each block is
// copied into one of a few buffers allocated when the pipe is made; when all are waiting, the
// producer waits too. The consumer sees the blocks in order and stops at its first failure.
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "AudioCore/Meter.hpp"
#include "StudioAudio/export/ExportError.hpp"
#include "StudioAudio/export/ExportFinishing.hpp"

namespace StudioAudio::Finishing {

class BlockPipe {
 public:
  // Blocks of at most `frames` frames of `channels` interleaved samples; `slots` of them may wait.
  BlockPipe(BlockSink sink, std::int64_t frames, std::int64_t channels = 2, std::size_t slots = 4);
  ~BlockPipe();
  BlockPipe(const BlockPipe&) = delete;
  BlockPipe& operator=(const BlockPipe&) = delete;

  // Queues a copy of the block; answers the consumer's failure instead once it has failed.
  std::expected<void, ExportError> push(const float* samples, std::int64_t frames);
  // Waits until every queued block is consumed and ends the consumer's thread; its failure, if any.
  std::expected<void, ExportError> finish();

 private:
  void consume();

  BlockSink sink_;
  std::int64_t capacity_;
  std::int64_t channels_;
  std::vector<std::vector<float>> buffers_;
  std::vector<std::int64_t> frames_;
  std::size_t head_ = 0, waiting_ = 0;
  bool closing_ = false;
  std::optional<ExportError> failure_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::thread consumer_;
};

// A sink that adds every block to the meter (and never fails).
BlockSink metering(AudioCore::Meter& meter);

}  // namespace StudioAudio::Finishing
