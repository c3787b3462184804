/*
 * Checks the studio sound settings: their validation, changes of strength, the amounts worked out
 * for each track and the tuning from measured recordings. A voice may override the common
 * strength, and the tests hold to the rule that a changed or tuned sound stores no override equal
 * to that strength. The last test follows the settings into an episode, where they decide which
 * sources need work and with what amounts.
 */
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/StudioSound.hpp"
#include "Entities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace studio_sound_tests {

using namespace VezuveVor;
using namespace VezuveVor::handmade;

namespace {

using Voices = std::vector<StudioSound::Voice>;
using Recorded = StudioSound::Recorded;
using Measured = std::vector<std::pair<EntityID, Recorded>>;

StudioSound standard() { return StudioSound::standard(); }

// Stores the overrides just as given, including values that withStrength would clamp or drop, so
// tests can set up any starting state.
StudioSound withVoices(int strength, Voices voices) {
  StudioSound sound = standard();
  sound.strength = strength;
  sound.voices = std::move(voices);
  return sound;
}


}  // namespace

TEST(StudioSound, Problems) {
  // Validation needs the kind of each track, since an override is allowed on a voice track alone.
  const std::unordered_map<EntityID, Track::Kind> kinds{
      {id("t_v1"), Track::Kind::voice}, {id("t_v2"), Track::Kind::voice}, {id("t_m"), Track::Kind::music}};
  struct Case {
    const char* name;
    std::function<void(StudioSound&)> change;
    std::vector<std::string> problems;
  };
  // The limits apply to a step even while it is off, as room 1001 shows. The targets -3000 and
  // -500 themselves pass.
  for (const auto& [name, change, problems] : std::vector<Case>{
           {"standard", [](StudioSound&) {}, {}},
           {"strength -1", [](StudioSound& s) { s.strength = -1; }, {"studio sound strength -1"}},
           {"strength 101", [](StudioSound& s) { s.strength = 101; }, {"studio sound strength 101"}},
           {"clean 1200", [](StudioSound& s) { s.clean.amount = 1200; }, {"studio sound clean 1200"}},
           {"room 1001 while off", [](StudioSound& s) { s.room.amount = 1001; }, {"studio sound room 1001"}},
           {"every step, in order",
            [](StudioSound& s) {
              // Set in a different order from the expected messages, which shows that the report
              // follows the order of the steps.
              s.compress.amount = -1;
              s.clean.amount = -2;
              s.deess.amount = 1001;
            },
            {"studio sound clean -2", "studio sound deess 1001", "studio sound compress -1"}},
           {"target -400", [](StudioSound& s) { s.target = -400; }, {"studio sound target -400"}},
           {"targets -3000 and -500 pass", [](StudioSound& s) { s.target = -3000; }, {}},
           {"target -3001", [](StudioSound& s) { s.target = -3001; }, {"studio sound target -3001"}},
           {"override on a music track",
            [](StudioSound& s) {
              s.voices = {{id("t_m"), 50}};
            },
            {"studio sound voice t_m is not a voice track"}},
           {"override on a missing track",
            [](StudioSound& s) {
              s.voices = {{id("t_x"), 50}};
            },
            {"studio sound voice t_x is not a voice track"}},
           {"the same track twice",
            [](StudioSound& s) {
              s.voices = {{id("t_v1"), 50}, {id("t_v2"), 60}, {id("t_v1"), 40}};
            },
            {"studio sound voice t_v1 twice"}},
           {"one override with all three problems, then in order",
            [](StudioSound& s) {
              s.strength = 200;
              // Overrides are checked one after another, and for each the kind comes first, then
              // the repeat, then the strength. The first t_m therefore gives one message and the
              // second gives three.
              s.voices = {{id("t_m"), 10}, {id("t_m"), 101}};
            },
            {"studio sound strength 200", "studio sound voice t_m is not a voice track",
             "studio sound voice t_m is not a voice track", "studio sound voice t_m twice",
             "studio sound voice t_m strength 101"}}}) {
    StudioSound sound = standard();
    change(sound);
    EXPECT_EQ(sound.problems(kinds), problems) << name;
  }
  StudioSound other = standard();
  // With no overrides, an empty map of kinds is enough.
  other.target = -500;
  EXPECT_TRUE(other.problems({}).empty());
}

TEST(StudioSound, WithStrength) {
  struct Case {
    StudioSound before;
    int value;
    std::optional<EntityID> track;
    int strength;
    Voices voices;
  };
  // Without a track, the common strength changes and overrides move by the same difference: 70 to
  // 80 takes 60 to 70 and 90 to 100. With a track, just its override changes and is moved to the
  // end of the list. Values are clamped to 0 and 100, and an override that meets the common
  // strength is removed, as when 95 + 30 is clamped to 100.
  for (const auto& [before, value, track, strength, voices] : std::vector<Case>{
           {withVoices(70, {{id("a"), 60}, {id("b"), 90}}), 80, std::nullopt, 80, {{id("a"), 70}, {id("b"), 100}}},
           {withVoices(70, {{id("a"), 30}}), 50, std::nullopt, 50, {{id("a"), 10}}},
           {withVoices(70, {{id("a"), 80}, {id("b"), 30}}), 60, std::nullopt, 60, {{id("a"), 70}, {id("b"), 20}}},
           {withVoices(70, {{id("a"), 10}}), 20, std::nullopt, 20, {{id("a"), 0}}},  // clamped at 0
           {withVoices(70, {{id("a"), 95}}), 100, std::nullopt, 100, {}},            // clamped onto the new strength
           {withVoices(70, {{id("a"), 60}}), 70, id("a"), 70, {}},
           {withVoices(70, {}), 120, id("a"), 70, {{id("a"), 100}}},
           {withVoices(70, {{id("a"), 60}, {id("b"), 90}}), 40, id("a"), 70, {{id("b"), 90}, {id("a"), 40}}},
           {withVoices(70, {}), -5, std::nullopt, 0, {}}}) {
    StudioSound after = before.withStrength(value, track);
    EXPECT_EQ(after.strength, strength) << value;
    EXPECT_EQ(after.voices, voices) << value;
    // Puts the two changed fields back, so one comparison covers the remaining ones.
    after.strength = before.strength;
    after.voices = before.voices;
    EXPECT_EQ(after, before) << "other fields are kept";
  }
}

TEST(StudioSound, AmountsAndTheirKey) {
  using A = StudioSound::Amounts;
  // At strength 70 the amounts come out unscaled; the room is 0 because that step is off.
  EXPECT_EQ(standard().amounts(id("t")), (A{550, 0, 400, 500, 350, 700, 0}));
  EXPECT_EQ(standard().amounts(id("t"))->key(), "c550r0b400t500d350l700k0");
  StudioSound strong = withVoices(70, {{id("loud"), 100}, {id("off"), 0}});
  // The amounts grow by 100 / 70 and lose their fraction: 550 becomes 785.7 and then 785, and 700
  // becomes exactly 1000.
  EXPECT_EQ(strong.amounts(id("loud")), (A{785, 0, 571, 714, 500, 1000, 0}));
  EXPECT_EQ(strong.strengthOf(id("loud")), 100);
  EXPECT_EQ(strong.strengthOf(id("other")), 70);
  // Strength 0 still gives amounts, all of them zero, whereas switching the sound off gives no
  // amounts at all.
  EXPECT_TRUE(strong.amounts(id("off"))->none());
  EXPECT_FALSE(strong.amounts(id("loud"))->none());
  StudioSound off = standard();
  off.on = false;
  EXPECT_EQ(off.amounts(id("t")), std::nullopt);
  // Each amount follows its own letter, so neighbouring numbers cannot run together and a minus
  // sign stays readable.
  EXPECT_EQ((A{-1, 2, 3, 4, 5, 6, 7}).key(), "c-1r2b3t4d5l6k7");
  EXPECT_EQ(std::hash<A>{}(A{1, 2, 3, 4, 5, 6, 7}), std::hash<A>{}(A{1, 2, 3, 4, 5, 6, 7}));
}

TEST(StudioSound, StrengthForFloor) {
  struct Case {
    double floor;
    int strength;
  };
  // The values follow 70 + 2 * (floor + 60), rounded to a step of 5 and kept within 40 and 100. A
  // floor of -62 gives 66 and then 65; -61.25 gives 67.5, which rounds up to 70. Infinite values
  // and those that are not numbers fall back to 70, while huge finite ones are clamped.
  for (auto [floor, strength] : std::vector<Case>{{-60, 70},
                                                  {-62, 65},
                                                  {-58, 75},
                                                  {-55, 80},
                                                  {-50, 90},
                                                  {-45, 100},
                                                  {-20, 100},
                                                  {-75, 40},
                                                  {-100, 40},
                                                  {-61.25, 70},
                                                  {notANumber, 70},
                                                  {-infinite, 70},
                                                  {infinite, 70},
                                                  {1e300, 100},
                                                  {-1e300, 40}}) {
    EXPECT_EQ(StudioSound::strengthForFloor(floor), strength) << floor;
  }
}

TEST(StudioSound, Echoier) {
  using Set = std::set<EntityID>;
  // Names the tracks t0, t1 and so on by their place in the list, which the expected sets rely on.
  auto pairs = [](std::vector<double> echoes) {
    Measured measured;
    for (std::size_t i = 0; i < echoes.size(); ++i)
      measured.emplace_back(EntityID{"t" + std::to_string(i)}, Recorded{-60, 0, echoes[i]});
    return measured;
  };
  struct Case {
    std::vector<double> echoes;
    Set tracks;
  };
  // The threshold lies 0.15 above the lowest measured echo: 0.3 gives 0.45. A track must also
  // reach 0.4, so in the row with 0.1 the echo of 0.25 is left out. An echo of 0 means not
  // measured; taken as the lowest, it would wrongly mark the track with 0.5.
  for (const auto& [echoes, tracks] : std::vector<Case>{{{0.2, 0.45}, {id("t1")}},
                                                        {{0.5, 0.3}, {id("t0")}},  // threshold 0.45
                                                        {{0.5, 0}, {}},            // one measured track
                                                        {{0.3, 0.35}, {}},         // below dry
                                                        {{0.6, 0.7}, {}},          // threshold 0.75
                                                        {{0.1, 0.4, 0.25}, {id("t1")}},
                                                        {{}, {}}}) {
    EXPECT_EQ(StudioSound::echoier(pairs(echoes)), tracks);
  }
}

TEST(StudioSound, Tuned) {
  // Moves the switches away from their usual state, so the checks below can see which of them
  // tuning sets again.
  StudioSound start = withVoices(60, {{id("old"), 30}});
  start.compress.on = true;
  start.room.on = true;
  start.clean.on = false;
  start.on = false;

  // Without measurements there is nothing to base a strength on, so strength and overrides are
  // kept, while the steps return to their standard state and the sound is switched on.
  StudioSound none = start.tuned({});
  EXPECT_EQ(none.strength, 60);
  EXPECT_EQ(none.voices, (Voices{{id("old"), 30}}));
  EXPECT_FALSE(none.room.on);
  EXPECT_EQ(none.room.amount, 300);
  EXPECT_FALSE(none.compress.on);
  EXPECT_TRUE(none.clean.on);
  EXPECT_TRUE(none.on);

  Measured two{{id("first"), Recorded{-60, 5, 0}}, {id("second"), Recorded{-45, 12, 0}}};
  StudioSound tuned = standard().tuned(two);
  // Floors of -60 and -45 give 70 and 100, and the common strength is their mean, 85. Both voices
  // differ from it, so both need an override.
  EXPECT_EQ(tuned.strength, 85);
  EXPECT_EQ(tuned.voices, (Voices{{id("first"), 70}, {id("second"), 100}}));
  EXPECT_TRUE(tuned.compress.on);
  EXPECT_EQ(tuned.compress.amount, 250);

  // The echoier track gets 10 more; 75 and 80 average to 77.5, which rounds to 80 (15.5 -> 16).
  Measured echo{{id("dry"), Recorded{-58, 0, 0.2}}, {id("wet"), Recorded{-60, 0, 0.62}}};
  StudioSound ringing = standard().tuned(echo);
  EXPECT_EQ(ringing.strength, 80);
  // The wet track's 80 equals the common strength and is not stored; dry keeps its 75.
  EXPECT_EQ(ringing.voices, (Voices{{id("dry"), 75}}));
  EXPECT_TRUE(ringing.room.on);
  // The room follows the higher echo, 0.62, as the mean of 0.41 would leave it off.
  EXPECT_EQ(ringing.room.amount, 420);

  struct Case {
    double echo;
    bool on;
    int amount;
  };
  // The room turns on from an echo of 0.5 at 300 and grows by 100 for each further 0.1. An echo of
  // 1.3 would give 1100 and is held at 1000. Below 0.5, or when the echo is not a number, it stays
  // off at 300.
  for (auto [e, on, amount] :
       std::vector<Case>{{0.5, true, 300}, {1.3, true, 1000}, {0.49, false, 300}, {notANumber, false, 300}}) {
    Measured one{{id("only"), Recorded{-60, 0, e}}};
    StudioSound single = standard().tuned(one);
    EXPECT_EQ(single.room.on, on) << e;
    EXPECT_EQ(single.room.amount, amount) << e;
    EXPECT_EQ(single.strength, 70);
    // A single track sets the common strength itself, so it never needs an override here.
    EXPECT_TRUE(single.voices.empty());
  }
}

TEST(StudioSound, VoiceSourcesAndWork) {
  Episode episode = Episode::init(id("e_1"), "", 0, {});
  auto source = [](const char* sourceId) {
    return Source{EntityID{sourceId}, Source::Kind::recording, "takes/x.caf", 1, 48000, "", std::nullopt};
  };
  auto take = [](const char* takeId, const char* sourceId, const char* trackId) {
    return Take{EntityID{takeId}, EntityID{sourceId}, EntityID{trackId}, 0, 0, 100, std::nullopt};
  };
  episode.sources = {source("s1"), source("s2")};
  // Source s1 is used on two tracks, and s9 has a take but no entry among the sources.
  episode.takes = {take("k1", "s1", "t1"), take("k2", "s2", "t2"), take("k3", "s1", "t3"), take("k4", "s9", "t1")};
  using Pairs = std::vector<std::pair<EntityID, EntityID>>;
  // Each source appears once, with the track of its first take: s1 goes with t1, not t3. The
  // missing record of s9 does not matter at this step.
  EXPECT_EQ(episode.voiceSources(), (Pairs{{id("s1"), id("t1")}, {id("s2"), id("t2")}, {id("s9"), id("t1")}}));

  EXPECT_TRUE(episode.studioSoundWork().empty());  // no settings
  episode.sound = withVoices(70, {{id("t2"), 0}});
  auto work = episode.studioSoundWork();
  ASSERT_EQ(work.size(), 1u);  // s2 is at strength 0, s9 has no source record
  EXPECT_EQ(work[0].first.id, id("s1"));
  // The work for s1 uses the amounts of its track t1, which has no override and so gets the common
  // strength of 70.
  EXPECT_EQ(work[0].second.key(), "c550r0b400t500d350l700k0");
  // Switching off stops the work even though the strengths are still stored.
  episode.sound->on = false;
  EXPECT_TRUE(episode.studioSoundWork().empty());
}

}  // namespace studio_sound_tests
