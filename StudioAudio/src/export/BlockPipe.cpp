/*
 * A ring of buffers, one lock and one condition variable join the producer to the consumer's
 * thread. waiting_ counts from head_ and includes the block being consumed, so a slot is free for
 * the producer only after the sink has returned. Copying and the sink run without the lock. There
 * may be one producer, and its pushes must come before finish.
 */
#include "BlockPipe.hpp"

#include <algorithm>

namespace StudioAudio::Finishing {

BlockPipe::BlockPipe(BlockSink sink, std::int64_t frames, std::int64_t channels, std::size_t slots)
    : sink_(std::move(sink)),
      capacity_(std::max<std::int64_t>(frames, 1)),
      channels_(std::clamp<std::int64_t>(channels, 1, 2)),
      buffers_(std::max<std::size_t>(slots, 1),
               std::vector<float>(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(channels_))),
      frames_(buffers_.size(), 0) {
  // Started last, because consume uses the buffers and counts at once.
  consumer_ = std::thread([this] { consume(); });
}

BlockPipe::~BlockPipe() {
  if (consumer_.joinable()) (void)finish();
}

std::expected<void, ExportError> BlockPipe::push(const float* samples, std::int64_t frames) {
  // A long block is split: 2500 frames at a capacity of 1024 go as 1024, 1024 and 452.
  for (std::int64_t done = 0; done < frames;) {
    const std::int64_t n = std::min(capacity_, frames - done);
    std::size_t slot = 0;
    {
      std::unique_lock held(lock_);
      changed_.wait(held, [&] { return failure_ || waiting_ < buffers_.size(); });
      if (failure_) return std::unexpected(*failure_);
      slot = (head_ + waiting_) % buffers_.size();
    }
    // The slot past the waiting ones is the producer's until it is counted as waiting.
    std::copy(samples + done * channels_, samples + (done + n) * channels_, buffers_[slot].begin());
    frames_[slot] = n;
    {
      std::lock_guard held(lock_);
      ++waiting_;
    }
    changed_.notify_all();
    done += n;
  }
  return {};
}

std::expected<void, ExportError> BlockPipe::finish() {
  {
    std::lock_guard held(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  if (consumer_.joinable()) consumer_.join();
  // Read without the lock: the join has ended the only thread that writes it.
  if (failure_) return std::unexpected(*failure_);
  return {};
}

void BlockPipe::consume() {
  std::unique_lock held(lock_);
  for (;;) {
    changed_.wait(held, [&] { return waiting_ > 0 || closing_; });
    // Closing alone does not end the thread; blocks still queued are taken first.
    if (waiting_ == 0) return;
    const std::size_t slot = head_;
    const bool failed = failure_.has_value();
    held.unlock();
    // After a failure the remaining blocks are dropped unseen.
    std::expected<void, ExportError> done{};
    if (!failed) done = sink_(buffers_[slot].data(), frames_[slot]);
    held.lock();
    if (!done && !failure_) failure_ = done.error();
    head_ = (head_ + 1) % buffers_.size();
    --waiting_;
    changed_.notify_all();
  }
}

BlockSink metering(AudioCore::Meter& meter) {
  return [&meter](const float* samples, std::int64_t frames) -> std::expected<void, ExportError> {
    meter.add(samples, frames);
    return {};
  };
}

}  // namespace StudioAudio::Finishing
