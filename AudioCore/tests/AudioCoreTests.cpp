/*
 * Checks the plain value conversions of the wrapper library: engine statuses to typed errors, host
 * clock ticks to signed milliseconds, and signed counts to unsigned 32-bit ones. The tests share
 * no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "AudioCore/AudioCore.hpp"

using AudioCore::AudioError;

TEST(AudioErrorMapping, StatusesMapAsDocumented) {
  struct Case {
    cv_status status;
    std::optional<AudioError> error;
  };
  // Both 0 and 1 are successes. A status outside the known negatives falls back to argument, so 7,
  // -7 and INT32_MIN give the same error as -4.
  const Case cases[] = {
      {0, std::nullopt},         {1, std::nullopt},
      {-1, AudioError::io},      {-2, AudioError::format},
      {-3, AudioError::device},  {-4, AudioError::argument},
      {-5, AudioError::state},   {-6, AudioError::permission},
      {7, AudioError::argument}, {-7, AudioError::argument},
      {2, AudioError::argument}, {INT32_MIN, AudioError::argument},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AudioCore::audioError(c.status), c.error) << c.status;
    auto checked = AudioCore::check(c.status);
    EXPECT_EQ(checked.has_value(), !c.error.has_value()) << c.status;
    if (!checked) {
      EXPECT_EQ(checked.error(), *c.error);
    }
  }
  EXPECT_EQ(AudioCore::createError(0), AudioError::device);
  EXPECT_EQ(AudioCore::createError(-2), AudioError::format);
}

TEST(HostTime, MillisecondsAreSignedDifferences) {
  EXPECT_EQ(AudioCore::HostTime::milliseconds(1234, 1234), 0.0);
  const auto a = AudioCore::HostTime::now();
  const auto b = a + static_cast<std::uint64_t>(AudioCore::HostTime::ticksPerSecond() / 4);
  EXPECT_DOUBLE_EQ(AudioCore::HostTime::milliseconds(a, b), 250.0);
  // The ticks are unsigned, so a plain b - a would wrap here; the result has to be -250, not a
  // huge positive number.
  EXPECT_DOUBLE_EQ(AudioCore::HostTime::milliseconds(b, a), -250.0);
  EXPECT_LE(a, AudioCore::HostTime::now());
}

TEST(CountChecks, OutOfRangeCountsTrapBeforeTheEngineIsCalled) {
  // 4294967295 is the largest count that passes; one more, or -1, ends the process.
  EXPECT_EQ(AudioCore::toU32(4'294'967'295LL), 4'294'967'295U);
  EXPECT_DEATH(AudioCore::toU32(4'294'967'296LL), "unsigned 32-bit");
  EXPECT_DEATH(AudioCore::toU32(-1), "unsigned 32-bit");
}
