/*
 * Pins down the starter sounds' facts, their noise generator and the shape of the synthesised
 * audio. The expected values are written out here instead of being read from the code's own table,
 * so an accidental change to a sound's data shows up. Small helpers measure the peak and the
 * largest jump between neighbouring samples.
 */
#include "StarterSound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Corvane::StarterSound;

namespace {

float peakOf(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

float largestStep(const std::vector<float>& samples) {
  float step = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) step = std::max(step, std::fabs(samples[i] - samples[i - 1]));
  return step;
}

}  // namespace

TEST(StarterSound, CasesIdentifiersAndFacts) {
  struct Row {
    StarterSound sound;
    const char* id;
    const char* title;
    bool loops;
    std::int64_t frames;
    float gain;
  };
  // In the order of allCases(), which the loop compares row by row.
  const Row rows[] = {
      {StarterSound::softWhoosh, "soft-whoosh", "Soft whoosh", false, 57600, 0.5f},
      {StarterSound::riser, "riser", "Riser", false, 192000, 0.5f},
      {StarterSound::pageTurn, "page-turn", "Page turn", false, 38400, 0.4f},
      {StarterSound::softSting, "soft-sting", "Soft sting", false, 115200, 0.5f},
      {StarterSound::sundayLoop, "sunday-loop", "Sunday loop", true, 384000, 0.35f},
      {StarterSound::lateKitchen, "late-kitchen", "Late kitchen", true, 576000, 0.35f},
      {StarterSound::paperPlanes, "paper-planes", "Paper planes", true, 384000, 0.35f},
      {StarterSound::warmRoomTone, "warm-room-tone", "Warm room tone", true, 2880000, 0.03f},
  };
  ASSERT_EQ(StarterSound::allCases().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(StarterSound::allCases()[i], row.sound);
    EXPECT_EQ(row.sound.rawValue(), row.id);
    EXPECT_EQ(row.sound.title(), QString::fromUtf8(row.title));
    EXPECT_EQ(row.sound.loops(), row.loops);
    EXPECT_EQ(StarterSound::fromRawValue(row.id), row.sound);
    const auto samples = row.sound.samples();
    EXPECT_EQ(std::int64_t(samples.size()), row.frames);
    // The tolerance is relative, as scaling in single precision can miss the gain by a rounding:
    // 5e-7 for a gain of 0.5.
    EXPECT_NEAR(peakOf(samples), row.gain, row.gain * 1e-6);
    // A second synthesis must match sample for sample, which fails if any noise state outlives a
    // call.
    EXPECT_EQ(samples, row.sound.samples());
  }
  // Titles, other capitals, trailing spaces and empty text are all refused.
  for (const char* text : {"Soft whoosh", "", "Riser", "riser "})
    EXPECT_FALSE(StarterSound::fromRawValue(text)) << text;
}

TEST(StarterSound, NoiseGenerator) {
  StarterSound::Noise one{1};
  one.next();
  // From state 1 the shifts give 8193, then 8257, then 1082269761.
  EXPECT_EQ(one.state, 1082269761u);

  auto noise = StarterSound::Noise::seeded("riser");
  EXPECT_EQ(noise.state, 595218777u);
  EXPECT_NEAR(noise.next(), -0.93117006, 5e-9);
  EXPECT_NEAR(noise.next(), 0.46241760, 5e-9);
  EXPECT_NEAR(noise.next(), 0.30780469, 5e-9);
}

TEST(StarterSound, PageTurnSilencesBetweenRustles) {
  const auto samples = StarterSound(StarterSound::pageTurn).samples();
  struct Span {
    std::size_t from, to;
  };
  // These are the gaps around the rustles at 2400 to 8160, 10560 to 24000 and 24960 to 32640.
  for (Span span : {Span{0, 2400}, Span{8160, 10560}, Span{24000, 24960}, Span{32640, 38400}})
    for (std::size_t i = span.from; i < span.to; ++i) ASSERT_EQ(samples[i], 0.0f) << i;
  // Sample 2400 is itself 0, because the envelope starts at sin(0), so the first sound is one
  // later.
  EXPECT_NE(samples[2401], 0.0f);
}

TEST(StarterSound, BedsLoopWithoutASeam) {
  for (StarterSound sound :
       {StarterSound::sundayLoop, StarterSound::lateKitchen, StarterSound::paperPlanes, StarterSound::warmRoomTone}) {
    SCOPED_TRACE(std::string(sound.rawValue()));
    const auto samples = sound.samples();
    const float seam = std::fabs(samples.front() - samples.back());
    // The jump from the last sample back to the first may be no larger than one already found
    // inside the sound.
    EXPECT_LE(seam, largestStep(samples));
  }
}
