/*
 * Checks a short video made of written lines, optionally read aloud by a recorded voice. Its
 * length and line starts are estimated from word counts until a voice is set, and then follow the
 * length of the recording. The last test turns the video into a separate episode with one track
 * and one take, borrowing only some settings from the episode it belongs to.
 */
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/SceneVideo.hpp"
#include "Entities.hpp"

#include <gtest/gtest.h>

namespace scene_video_tests {

using namespace VezuveVor;
using namespace VezuveVor::handmade;

namespace {

// Gives exactly count words with no space at either end, so the expected times below follow from
// the count alone.
std::string wordsText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " w" : "w");
  return text;
}

SceneVideo scene(std::vector<SceneVideo::Line> lines) {
  return SceneVideo{std::move(lines), std::nullopt, Moment::Behind::waveform, Moment::Captions::word};
}

SceneVideo::Voice reading(std::int64_t frames, std::vector<TimedWord> words = {}) {
  return SceneVideo::Voice{
      Source{id("s_read"), Source::Kind::recording, "takes/read.caf", 1, frames, "Reading", std::nullopt},
      std::move(words)};
}

}  // namespace

TEST(SceneVideo, WordCounts) {
  struct Case {
    std::string text;
    std::int64_t words;
  };
  for (const auto& [text, words] : std::vector<Case>{
           {"", 0}, {" \n\t \r\n", 0}, {"two  words", 2}, {"  edges  ", 1}, {"one\ntwo\tthree\u00A0four", 4}}) {
    EXPECT_EQ(SceneVideo::count(text), words) << text;
  }
}

TEST(SceneVideo, Timing) {
  SceneVideo empty = scene({});
  EXPECT_EQ(empty.words(), 0);
  EXPECT_EQ(empty.length(), 0);
  EXPECT_TRUE(empty.lineStarts().empty());

  SceneVideo lines = scene({{id("l_1"), "Hook", wordsText(10)}, {id("l_2"), "The ask", wordsText(20)}});
  EXPECT_EQ(lines.words(), 30);
  // Without a voice each word takes 19200 frames: 30 words give 576000, and the second line starts
  // after 10 words, at 192000.
  EXPECT_EQ(lines.length(), 576000);
  EXPECT_EQ(lines.lineStarts(), (std::vector<std::int64_t>{0, 192000}));

  lines.voice = reading(480000);
  EXPECT_EQ(lines.length(), 480000);
  // The recording's length is shared out by words, so the second line starts at 480000 * 10 / 30 =
  // 160000.
  EXPECT_EQ(lines.lineStarts(), (std::vector<std::int64_t>{0, 160000}));

  SceneVideo blanks = scene({{id("l_1"), "", " "}, {id("l_2"), "", "\n"}});
  // Lines without words leave a total of 0, which must not be divided by; both lines start at 0.
  EXPECT_EQ(blanks.lineStarts(), (std::vector<std::int64_t>{0, 0}));
}

TEST(SceneVideo, Problems) {
  SceneVideo sound = scene({{id("l_1"), "", "a"}, {id("l_2"), "", "b"}});
  // A word may start and end on the same frame, as "a" does here.
  sound.voice = reading(10, {{"a", 0, 0}, {"b", 1, 5}});
  EXPECT_TRUE(sound.problems().empty());

  SceneVideo broken = scene({{id("l_1"), "", "a"}, {id("l_1"), "", "b"}, {id("l_1"), "", "c"}});
  broken.behind = Moment::Behind::video;
  broken.voice = reading(0, {{"a", -1, 5}, {"b", 6, 5}});
  // Each kind of problem is reported once, although the id occurs three times and both words have
  // bad times.
  EXPECT_EQ(broken.problems(), (std::vector<std::string>{"scene lines repeat an id", "scene behind video",
                                                         "scene voice 0 frames", "scene word times"}));
  // The voice decides the length even at 0 frames; the three words are not used in its place.
  EXPECT_EQ(broken.length(), 0);
}

TEST(SceneVideo, PlayedAsAnEpisodeOfItsOwn) {
  Episode episode = Episode::init(id("e_1"), "Show", 1700000000,
                                  {Track{id("t_music"), Track::Kind::music, "", 4, 0, false, false},
                                   Track{id("t_host"), Track::Kind::voice, "", 0, 0, false, false},
                                   Track{id("t_guest"), Track::Kind::voice, "", 1, 0, false, false}});
  episode.language = "en";
  episode.marks = {Mark{id("m_1"), Mark::Kind::marker, 10}};
  SceneVideo noVoice = scene({});
  EXPECT_EQ(noVoice.played(episode), std::nullopt);

  SceneVideo read = scene({});
  read.voice = reading(96000);
  auto played = read.played(episode);
  ASSERT_TRUE(played.has_value());
  // The episode's own tracks and marks are not carried over, but its language is.
  Episode expected =
      Episode::init(id("e_1"), "Show", 1700000000, {Track{id("t_scene"), Track::Kind::voice, "", 0, 0, false, false}});
  expected.sources = {read.voice->source};
  expected.takes = {Take{id("k_scene"), id("s_read"), id("t_scene"), 0, 0, 96000, std::nullopt}};
  expected.language = "en";
  EXPECT_EQ(*played, expected);  // no studio sound when the episode has none

  episode.sound = StudioSound::standard();
  episode.sound->voices = {{id("t_guest"), 40}, {id("t_host"), 90}, {id("t_host"), 20}};
  played = read.played(episode);
  ASSERT_TRUE(played && played->sound);
  // The settings of t_host, the voice track listed first, move to the scene's track. Both of its
  // entries are kept in order, and the one for t_guest is dropped.
  EXPECT_EQ(played->sound->voices, (std::vector<StudioSound::Voice>{{id("t_scene"), 90}, {id("t_scene"), 20}}));
  StudioSound rest = *played->sound;
  // Putting the old voices back lets one comparison show that nothing else in the sound changed.
  rest.voices = episode.sound->voices;
  EXPECT_EQ(rest, *episode.sound);

  episode.tracks = {episode.tracks[0]};  // no voice track
  played = read.played(episode);
  ASSERT_TRUE(played && played->sound);
  // The sound is still carried over, but with no voice track there are no settings to hand on.
  EXPECT_TRUE(played->sound->voices.empty());
}

}  // namespace scene_video_tests
