/*
 * Checks the episode's record types on their own: how identifiers are made, ordered and judged as
 * file names, how millibels turn into gain and back, what a new episode holds, and how look-ups
 * and small sums on takes, cuts, fades and anchors come out. Each test builds its values in place
 * and shares nothing with the others. Edge values sit in small tables whose loops print the row
 * that failed.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "VezuveVor/document/Episode.hpp"

namespace episode_record_tests {

using namespace VezuveVor;

TEST(EntityID, MakesPrefixedIdentifiersFromTheAlphabet) {
  const std::string alphabet = "0123456789abcdefghjkmnpqrstvwxyz";
  std::set<std::string> seen;
  std::set<char> used;
  // An identifier is a two-character prefix and 12 drawn characters, so 2000 of them give 24000
  // draws from 32 letters; a letter that never turns up is then a fault in the drawing and not
  // chance.
  for (int i = 0; i < 2000; ++i) {
    auto id = EntityID::make('c');
    ASSERT_EQ(id.value.size(), 14u);
    ASSERT_EQ(id.value.substr(0, 2), "c_");
    for (char c : id.value.substr(2)) {
      ASSERT_NE(alphabet.find(c), std::string::npos) << id.value;
      used.insert(c);
    }
    seen.insert(id.value);
  }
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_EQ(used.size(), 32u);  // every letter of the alphabet turns up
}

TEST(EntityID, SortsAsTextAndChecksFileNames) {
  // Digits come before letters as bytes, so 0 sorts before a whatever follows.
  EXPECT_LT(EntityID{"c_0zzzzzzzzzzz"}, EntityID{"c_azzzzzzzzzzz"});
  struct Row {
    const char* name;
    bool usable;
  };
  // A leading dot or a slash rules a name out, while dots further in, as in a..b, do not.
  const Row rows[] = {{"s_abc", true},    {"t_scene", true}, {"", false},    {".", false},    {"..", false},
                      {".hidden", false}, {"a/b", false},    {"a..b", true}, {"x.json", true}};
  for (const auto& row : rows) EXPECT_EQ(EntityID{row.name}.isUsableAsName(), row.usable) << row.name;
  // The length is given because the view would otherwise end at the zero byte and hold only "a".
  EXPECT_FALSE(isUsableAsName(std::string_view("a\0b", 3)));
}

TEST(Levels, ConvertBetweenMillibelsAndGainAtTheEdges) {
  EXPECT_EQ(gain(-12000), 0.0);
  EXPECT_EQ(gain(-20000), 0.0);
  // One step above the floor is 10^(-11999/2000), about 0.00000100115, and must not fall to
  // silence as -12000 does.
  EXPECT_NEAR(gain(-11999), 0.000001, 0.000000002);
  EXPECT_GT(gain(-11999), 0.0);
  EXPECT_EQ(gain(0), 1.0);
  EXPECT_NEAR(gain(-602), 0.50003, 1e-5);
  EXPECT_DOUBLE_EQ(gain(2000), 10.0);
  EXPECT_NEAR(gain(2400), 15.8489, 1e-4);

  struct Row {
    double gain;
    int millibels;
  };
  // Zero, negative and NaN gains land on the floor. So does 0.0000001, which the formula alone
  // would put at -14000. A gain of 0.5 gives 2000 * log10(0.5) = -602.06, rounded to -602.
  const Row rows[] = {{0.0, -12000}, {-1.0, -12000}, {0.0000001, -12000}, {std::nan(""), -12000},
                      {0.5, -602},   {1.0, 0},       {2.0, 602},          {10.0, 2000}};
  for (const auto& row : rows) EXPECT_EQ(millibels(row.gain), row.millibels) << row.gain;
  // The conversion has no ceiling at the track limit: even the largest finite double is about
  // 616500 millibels, and infinity must still come back as a large number.
  EXPECT_GT(millibels(std::numeric_limits<double>::infinity()), 600000);
}

TEST(Episode, NewEpisodeHasItsTracksAndDefaults) {
  struct Row {
    int voices;
    std::vector<int> colors;
  };
  // Fewer than one voice still gives one voice track. Voice colours repeat after four, so five
  // voices get 0, 1, 2, 3, 0, and the music and sound tracks after them keep 4 and 5.
  const Row rows[] = {{0, {0, 4, 5}}, {1, {0, 4, 5}}, {-3, {0, 4, 5}}, {5, {0, 1, 2, 3, 0, 4, 5}}};
  for (const auto& row : rows) {
    auto episode = Episode::makeNew("Bees", 1700000000, row.voices);
    std::vector<int> colors;
    for (const auto& track : episode.tracks) colors.push_back(track.color);
    EXPECT_EQ(colors, row.colors) << row.voices;
    EXPECT_EQ(episode.tracks[episode.tracks.size() - 2].kind, Track::Kind::music);
    EXPECT_EQ(episode.tracks.back().kind, Track::Kind::sound);
    EXPECT_TRUE(std::ranges::all_of(episode.tracks, [](const Track& t) {
      return t.id.value.starts_with("t_") && t.name.empty() && t.level == 0 && !t.muted && !t.solo;
    }));
  }
  auto episode = Episode::makeNew("Bees", 1700000000, 2);
  EXPECT_EQ(episode.format, 10);
  EXPECT_TRUE(episode.id.value.starts_with("e_"));
  EXPECT_EQ(episode.title, "Bees");
  EXPECT_EQ(episode.sound, StudioSound::standard());
  EXPECT_TRUE(episode.sources.empty() && episode.takes.empty() && episode.clips.empty() && episode.cuts.empty() &&
              episode.marks.empty() && episode.moments.empty() && episode.rundown.parts.empty());
  EXPECT_EQ(episode.release, (Release{std::nullopt, false, Release::Look::waveform}));
  EXPECT_EQ(episode.packaging, Packaging{});
  EXPECT_FALSE(episode.research || episode.scene);

  // Unlike makeNew, init leaves the sound unset.
  auto plain = Episode::init(EntityID{"e_x"}, "T", 5, {});
  EXPECT_FALSE(plain.sound.has_value());
}

TEST(Episode, LooksUpAndFindsTheNextTakeStart) {
  auto episode = Episode::init(EntityID{"e_x"}, "T", 0, {});
  EXPECT_EQ(episode.nextTakeStart(), 0);
  // A take covers to - from frames from its start, so the second ends at 200000 + 40000 = 240000.
  // The third ends at 1, which shows that the furthest end counts and not the end of the last take
  // in the list.
  episode.takes = {Take{{"k_1"}, {"s_1"}, {"t_1"}, 0, 0, 96000, std::nullopt},
                   Take{{"k_2"}, {"s_2"}, {"t_1"}, 200000, 0, 40000, std::nullopt},
                   Take{{"k_2"}, {"s_3"}, {"t_1"}, 0, 0, 1, std::nullopt}};
  EXPECT_EQ(episode.nextTakeStart(), 240000);
  // A cut beyond the last take moves the next start to its own end, 300000; the cut at 10 to 20
  // changes nothing.
  episode.cuts = {Cut{10, 20}, Cut{290000, 300000}};
  EXPECT_EQ(episode.nextTakeStart(), 300000);
  ASSERT_NE(episode.take(EntityID{"k_2"}), nullptr);
  EXPECT_EQ(episode.take(EntityID{"k_2"})->source.value, "s_2");  // the first with that identifier
  EXPECT_EQ(episode.clip(EntityID{"k_2"}), nullptr);
  EXPECT_EQ(episode.takes[1].raw(), (RawRange{200000, 240000}));
}

TEST(Records, SmallOperations) {
  Source source{{"s_abc"}, Source::Kind::imported, "media/x/y.wav", 2, 10, "y", std::nullopt};
  // The peaks file is named after the identifier, not after the media path.
  EXPECT_EQ(source.peaksFile(), "peaks/s_abc.peaks");
  EXPECT_DOUBLE_EQ((Source::Video{"v.mov", Source::Video::asIs}.seconds(48000)), 1.0);
  EXPECT_DOUBLE_EQ((Source::Video{"v.mov", 500000000}.seconds(48000)), 0.5);

  Fade fade{4800, Curve::linear, 1200, 0};
  EXPECT_EQ(fade.whole(), 6000);
  EXPECT_TRUE(fade.isPart());
  EXPECT_FALSE(Fade::none.isPart());
  EXPECT_EQ((Cut{5, 12}.length()), 7);

  EXPECT_EQ(Anchor::end(0).shifted(-480), Anchor::end(-480));
  // Shifting moves only the last number, 3 + 10 = 13; the take and the place 77 in its source
  // stay.
  auto voice = Anchor::voice(EntityID{"k_1"}, 77, "so", 3).shifted(10);
  EXPECT_EQ(voice, Anchor::voice(EntityID{"k_1"}, 77, "so", 13));
  EXPECT_EQ(voice.kind(), Anchor::Kind::voice);
}

}  // namespace episode_record_tests
