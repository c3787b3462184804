/*
 * Checks that BlockPipe carries interleaved samples from push to a consumer callback in order and
 * without loss, and that a consumer's error comes back to the caller. The first number given to
 * the constructor is the slot length in frames, the second the channel count. Results are compared
 * after finish has returned or the pipe is gone, since the consumer may lag behind push until
 * then.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "../../src/export/BlockPipe.hpp"

using namespace StudioAudio;
using StudioAudio::Finishing::BlockPipe;

namespace {

// When from is the count of samples already sent, sample k of the whole stream holds the value k,
// so a lost, repeated or swapped piece shows up.
std::vector<float> ramp(std::int64_t frames, float from) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = from + static_cast<float>(i);
  return out;
}

TEST(BlockPipe, TheConsumerGetsEveryBlockInOrderEvenWhenSlow) {
  std::vector<float> seen;
  BlockPipe pipe(
      [&](const float* samples, std::int64_t frames) -> std::expected<void, ExportError> {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        seen.insert(seen.end(), samples, samples + frames * 2);
        return {};
      },
      16, 2, 2);
  std::vector<float> sent;
  for (int i = 0; i < 20; ++i) {
    // Blocks longer than a slot are split.
    const auto block = ramp(i % 3 == 0 ? 40 : 16, static_cast<float>(sent.size()));
    ASSERT_TRUE(pipe.push(block.data(), static_cast<std::int64_t>(block.size() / 2)).has_value());
    sent.insert(sent.end(), block.begin(), block.end());
  }
  ASSERT_TRUE(pipe.finish().has_value());
  EXPECT_EQ(seen, sent);
}

TEST(BlockPipe, TheFirstFailureIsAnsweredAndNothingAfterItIsWritten) {
  int calls = 0;
  BlockPipe pipe(
      [&](const float*, std::int64_t) -> std::expected<void, ExportError> {
        if (++calls == 3) return std::unexpected(ExportError::audioError(AudioCore::AudioError::io));
        // This differs from the first error, so a later one taking its place would be noticed.
        if (calls > 3) return std::unexpected(ExportError::nothing());
        return {};
      },
      8, 2, 3);
  const auto block = ramp(8, 0);
  bool refused = false;
  // The refusal may come some pushes after the failing write, so the loop leaves room for it.
  for (int i = 0; i < 50 && !refused; ++i) {
    auto pushed = pipe.push(block.data(), 8);
    if (!pushed) {
      refused = true;
      EXPECT_EQ(pushed.error(), ExportError::audioError(AudioCore::AudioError::io));
    }
  }
  EXPECT_TRUE(refused);
  // finish gives the same error again, although push has already reported it.
  auto finished = pipe.finish();
  ASSERT_FALSE(finished.has_value());
  EXPECT_EQ(finished.error(), ExportError::audioError(AudioCore::AudioError::io));
  EXPECT_EQ(calls, 3);
}

TEST(BlockPipe, AnUnfinishedMonoPipeDrainsWhenItEnds) {
  // Both vectors live outside the inner scope because the pipe still calls the consumer while it
  // is being destroyed.
  std::vector<float> seen;
  std::vector<float> sent;
  {
    BlockPipe pipe(
        [&](const float* samples, std::int64_t n) -> std::expected<void, ExportError> {
          seen.insert(seen.end(), samples, samples + n);
          return {};
        },
        4, 1);
    for (int i = 0; i < 10; ++i) {
      const std::vector<float> block{static_cast<float>(4 * i), 4.0f * i + 1, 4.0f * i + 2, 4.0f * i + 3};
      ASSERT_TRUE(pipe.push(block.data(), 4).has_value());
      sent.insert(sent.end(), block.begin(), block.end());
    }
  }
  EXPECT_EQ(seen, sent);
}

}  // namespace
