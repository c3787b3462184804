// Room meter: noise, mains hum, speech time and the voice's readings of generated sound checks.
#include <gtest/gtest.h>

#include <cmath>

#include "SignalSupport.hpp"
#include "cv_room.h"

namespace {

// Runs one whole meter session: create, feed the room tone, feed the voice, read the result,
// destroy. A null pointer skips that phase, so a test can measure with room tone alone or voice
// alone. Sample counts are passed as they stand, which fits the mono signals used here.
cv_room_reading read_room(const cvsig::Signal* quiet, const cvsig::Signal* voice) {
  cv_room* room = cv_room_create();
  if (quiet != nullptr) {
    // In uneven chunks: the reading must not depend on them.
    std::size_t at = 0;
    while (at < quiet->samples.size()) {
      // The last chunk takes what remains: 3 s is 144,000 samples, so eleven chunks of 12,345 are
      // followed by one of 8,205.
      auto n = static_cast<uint32_t>(std::min<std::size_t>(12345, quiet->samples.size() - at));
      cv_room_quiet(room, quiet->samples.data() + at, n);
      at += n;
    }
  }
  if (voice != nullptr) cv_room_voice(room, voice->samples.data(), static_cast<uint32_t>(voice->samples.size()));
  cv_room_reading r{};
  cv_room_result(room, &r);
  cv_room_destroy(room);
  return r;
}

// The result keeps the length of `a`: samples of `b` past that end are dropped, and where `b` is
// shorter `a` passes through unchanged.
cvsig::Signal mix(const cvsig::Signal& a, const cvsig::Signal& b) {
  cvsig::Signal out = a;
  for (std::size_t i = 0; i < out.samples.size() && i < b.samples.size(); ++i) out.samples[i] += b.samples[i];
  return out;
}

}  // namespace

TEST(RoomMeter, HumFamilies) {
  const cvsig::Signal faint = cvsig::pink(3, -80, 1, 2);
  struct Case {
    const char* name;
    double amp50, amp60;
    int hum;
    double level;  // NaN: not checked
  };
  const double none = std::nan("");
  // A sine of amplitude A has mean square A²/2, so 0.01 gives about -43 dB. The last row's 0.0001
  // gives about -83 dB, under the -75 dB limit.
  const Case cases[] = {
      {"50 Hz at 0.01", 0.01, 0, 50, 10 * std::log10(0.01 * 0.01 / 2)},
      {"60 Hz at 0.01", 0, 0.01, 60, 10 * std::log10(0.01 * 0.01 / 2)},
      {"60 louder than 50", 0.003, 0.01, 60, none},
      {"50 louder than 60", 0.01, 0.003, 50, none},
      {"below -75 dB is not hum", 0.0001, 0, 0, -HUGE_VAL},
  };
  for (const auto& c : cases) {
    cvsig::Signal tone = faint;
    if (c.amp50 > 0) tone = mix(tone, cvsig::sine(3, 50, c.amp50));
    if (c.amp60 > 0) tone = mix(tone, cvsig::sine(3, 60, c.amp60));
    const auto r = read_room(&tone, nullptr);
    EXPECT_EQ(r.hum, c.hum) << c.name;
    if (std::isinf(c.level)) {
      EXPECT_TRUE(std::isinf(r.hum_level)) << c.name;
    } else if (!std::isnan(c.level)) {
      EXPECT_NEAR(r.hum_level, c.level, 0.3) << c.name;
    }
  }
}

TEST(RoomMeter, NoiseFromCompleteBlocksAndHumOnlyFromWholeSeconds) {
  // 0.75 s holds no whole second, so even this strong tone (about -29 dB) must leave hum at 0,
  // while the noise reading is already finite.
  const cvsig::Signal shortTone = mix(cvsig::pink(0.75, -50, 1, 3), cvsig::sine(0.75, 50, 0.05));
  const auto r = read_room(&shortTone, nullptr);
  EXPECT_TRUE(std::isfinite(r.noise));
  EXPECT_EQ(r.hum, 0);
  EXPECT_TRUE(std::isinf(r.hum_level));

  const cvsig::Signal room = cvsig::pink(2, -50, 1, 4);
  EXPECT_NEAR(read_room(&room, nullptr).noise, -50, 1.0);
}

TEST(RoomMeter, WithoutRoomToneTheVoiceFloorIsTheReference) {
  cvsig::Signal voice = cvsig::pink(1.5, -60, 1, 8);
  voice = mix(voice, cvsig::Signal{1, {}});
  cvsig::Signal speech = cvsig::pink(1.5, -20, 1, 9);
  voice.append(speech);
  voice.append(cvsig::pink(1.0, -60, 1, 10));
  const auto r = read_room(nullptr, &voice);
  EXPECT_TRUE(std::isinf(r.noise) && r.noise < 0);
  EXPECT_EQ(r.hum, 0);
  EXPECT_TRUE(std::isinf(r.hum_level));
  // Only the middle 1.5 s, 40 dB above its surroundings, counts as speech.
  EXPECT_NEAR(r.spoken, 1.5, 0.05);
  EXPECT_TRUE(std::isfinite(r.voice));
}

TEST(RoomMeter, SpeechTimeAgainstTheRoomNoise) {
  const cvsig::Signal room = cvsig::pink(2, -55, 1, 12);
  cvsig::Signal voice = cvsig::sine(1.0, 300, cvsig::from_db(-18));
  voice.append(cvsig::pink(1.0, -55, 1, 13));
  voice.append(cvsig::sine(0.5, 500, cvsig::from_db(-24)));
  const auto r = read_room(&room, &voice);
  EXPECT_NEAR(r.noise, -55, 1.0);
  // The two tones last 1.0 s and 0.5 s; the noise between them sits at the room's own level and
  // must add nothing.
  EXPECT_NEAR(r.spoken, 1.5, 0.03);
  EXPECT_NEAR(r.voice_peak, -18, 0.01);
}

TEST(RoomMeter, DigitalSilenceAsVoice) {
  const cvsig::Signal silent = cvsig::silence(2);
  const auto r = read_room(nullptr, &silent);
  EXPECT_TRUE(std::isinf(r.voice) && r.voice < 0);
  EXPECT_TRUE(std::isinf(r.voice_peak) && r.voice_peak < 0);
  EXPECT_EQ(r.spoken, 0);
  EXPECT_EQ(r.echo, 0);
}
