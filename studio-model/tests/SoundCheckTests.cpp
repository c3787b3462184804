/*
 * Checks how measurements of a microphone become verdicts, one piece of advice, a suggested sound
 * and JSON. Several tests start from good(), a check that earns no advice, and change only the
 * measurements under test, so a failure points at them. Noise, echo and voice are tried close to
 * the values where their verdicts change, and the advice table shows which problem is named when
 * two are present.
 */
#include "VezuveVor/mix/SoundCheck.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sound_check_tests {

using namespace VezuveVor;

namespace {

using Room = SoundCheck::Room;
using Voice = SoundCheck::Voice;
using Echo = SoundCheck::Echo;
using Advice = SoundCheck::Advice;
using Opt = std::optional<double>;

// A good check: quiet room, no hum, a clear voice, a dry room.
SoundCheck good() { return SoundCheck{"mic-1", "Desk Mic", -60.0, 0, -20.0, -6.0, 3.0, 0.2}; }

}  // namespace

// The noise limits belong to the calmer verdict: -50.0 is still quiet while -49.9 is some, and
// -40.0 is still some while -39.9 is noisy. A missing measurement counts as quiet.
TEST(SoundCheck, Verdicts) {
  struct Case {
    Opt noise;
    Room room;
  };
  for (auto [noise, room] : std::vector<Case>{{std::nullopt, Room::quiet},
                                              {-50.0, Room::quiet},
                                              {-49.9, Room::some},
                                              {-40.0, Room::some},
                                              {-39.9, Room::noisy},
                                              {-80.0, Room::quiet}}) {
    SoundCheck check = good();
    check.noise = noise;
    // The label prints 1 for a missing noise, a value no row uses, so that row can be told apart.
    EXPECT_EQ(check.room(), room) << noise.value_or(1);
  }
  struct EchoCase {
    double echo;
    Echo verdict;
  };
  // Zero and negative echoes mean nothing was measured and must not read as dry. At the top the
  // limit is inclusive: 0.5 is already lots.
  for (auto [echo, verdict] : std::vector<EchoCase>{{0, Echo::unknown},
                                                    {-1, Echo::unknown},
                                                    {0.39, Echo::dry},
                                                    {0.45, Echo::some},
                                                    {0.5, Echo::lots},
                                                    {2, Echo::lots}}) {
    SoundCheck check = good();
    check.echo = echo;
    EXPECT_EQ(check.ringing(), verdict) << echo;
  }
}

TEST(SoundCheck, VoiceAndAdvice) {
  struct Case {
    const char* name;
    Opt noise;
    std::int64_t hum;
    Opt voice;
    Opt peak;
    double spoken;
    double echo;
    Voice heard;
    Advice advice;
  };
  // Rows with two problems fix the order of the advice: a peak of -0.5 beside a voice at -40
  // reports clipping, and a hum of 50 beside noise at -30 reports hum. With 0.39 spoken there is
  // no voice, although a level of -20 was measured.
  for (const auto& c :
       std::vector<Case>{{"good", -60.0, 0, -20.0, -6.0, 3.0, 0.2, Voice::good, Advice::none},
                         {"no voice", -60.0, 0, std::nullopt, -6.0, 3.0, 0.2, Voice::none, Advice::silent},
                         {"too little speech", -60.0, 0, -20.0, -6.0, 0.39, 0.2, Voice::none, Advice::silent},
                         {"just enough speech", -60.0, 0, -20.0, -6.0, 0.4, 0.2, Voice::good, Advice::none},
                         {"clipping before quiet", -60.0, 0, -40.0, -0.5, 3.0, 0.2, Voice::clipping, Advice::clipping},
                         {"no peak measured", -60.0, 0, -20.0, std::nullopt, 3.0, 0.2, Voice::good, Advice::none},
                         {"quiet voice", -60.0, 0, -36.1, -10.0, 3.0, 0.2, Voice::quiet, Advice::quiet},
                         {"voice at -36 is good", -60.0, 0, -36.0, -10.0, 3.0, 0.2, Voice::good, Advice::none},
                         {"hum before noise", -30.0, 50, -20.0, -6.0, 3.0, 0.2, Voice::good, Advice::hum},
                         {"noisy room", -39.9, 0, -20.0, -6.0, 3.0, 0.2, Voice::good, Advice::noisy},
                         {"some noise gives no advice", -45.0, 0, -20.0, -6.0, 3.0, 0.2, Voice::good, Advice::none},
                         {"some echo gives no advice", -60.0, 0, -20.0, -6.0, 3.0, 0.45, Voice::good, Advice::none},
                         {"echo", -60.0, 0, -20.0, -6.0, 3.0, 0.5, Voice::good, Advice::echo},
                         {"no echo measured", -60.0, 0, -20.0, -6.0, 3.0, 0, Voice::good, Advice::none}}) {
    // The fields are filled by position, and noise, voice and peak share a type, so a swap would
    // compile and shift the results.
    SoundCheck check{"mic", "Mic", c.noise, c.hum, c.voice, c.peak, c.spoken, c.echo};
    EXPECT_EQ(check.heard(), c.heard) << c.name;
    EXPECT_EQ(check.advice(), c.advice) << c.name;
  }
}

TEST(SoundCheck, SuggestedSound) {
  SoundCheck check = good();
  check.noise = -45.0;
  // An echo of 0.62 lies 0.12 above the 0.5 where lots begins; the expected amount is 300 + 120 =
  // 420.
  check.echo = 0.62;
  StudioSound sound = check.sound();
  EXPECT_EQ(sound.strength, 100);
  EXPECT_TRUE(sound.room.on);
  EXPECT_EQ(sound.room.amount, 420);
  EXPECT_TRUE(sound.voices.empty());
  EXPECT_FALSE(sound.compress.on);

  check.noise = std::nullopt;
  check.echo = 0;
  sound = check.sound();
  EXPECT_EQ(sound, StudioSound::standard());  // strength 70, room off at 300
}

TEST(SoundCheck, Json) {
  SoundCheck check = good();
  EXPECT_EQ(SoundCheck::fromJson(check.toJson()), check);

  // Leaves out the three optional levels and adds an unknown key, which reading must pass over.
  auto json = nlohmann::json::parse(R"({"mic": "m", "micName": "M", "hum": 60, "spoken": 1.5, "echo": 0, "extra": 1})");
  auto read = SoundCheck::fromJson(json);
  // This has to stop the test on failure, because the lines below dereference the result.
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->noise, std::nullopt);
  EXPECT_EQ(read->voice, std::nullopt);
  EXPECT_EQ(read->peak, std::nullopt);
  EXPECT_EQ(read->hum, 60);
  // An absent level stays absent when written, not null.
  EXPECT_FALSE(read->toJson().contains("noise"));

  for (const char* missing : {"mic", "micName", "hum", "spoken", "echo"}) {
    // A fresh copy for each key, so that every refusal is caused by one missing key alone.
    auto broken = json;
    broken.erase(missing);
    EXPECT_FALSE(SoundCheck::fromJson(broken).has_value()) << missing;
  }
  auto wrong = json;
  // The hum is a whole number; 50.5 is refused, not cut to 50.
  wrong["hum"] = 50.5;
  EXPECT_FALSE(SoundCheck::fromJson(wrong).has_value());
}

}  // namespace sound_check_tests
