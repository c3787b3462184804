/*
 * Drives write_scene and read_scene through the shared fixture, with scripts built by two small
 * helpers. A successful write goes through changed, which expects exactly one undo step and one
 * reported change; a bad one goes through refused, which expects the saved episode, the history
 * and the reports to stay as they were. What was written is then checked both in the episode
 * itself and in the text read back. Reading time is worked out from the word count at 0.4 seconds
 * a word until the scene has a recording, whose own length is then shown.
 */
#include "StudioToolsFixture.hpp"

using namespace Corvane;
using namespace Corvane::testing;
using VezuveVor::SceneVideo;

namespace {

class SceneTools : public ToolsTest {};

// The same episode with no transcripts at all, so a script that is fine in itself can only be
// refused for that.
class SceneToolsUntranscribed : public ToolsTest {
 protected:
  SceneToolsUntranscribed() : ToolsTest(fixtureEpisode(), {}) {}
};

// "word word ... word", `count` of them.
std::string words(int count, const char* word = "word") {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? " " : "") + std::string(word);
  return out;
}

// write_scene's arguments: a hook of `first` words and an ask of `second`.
std::string script(int first, int second) {
  return R"({"lines": [{"beat": "Hook", "text": ")" + words(first) + R"("}, {"beat": "The ask", "text": ")" +
         words(second) + R"("}]})";
}

}  // namespace

TEST_F(SceneTools, WritesTheScriptAndReadsItBack) {
  EXPECT_EQ(call(QStringLiteral("read_scene")).text,
            QStringLiteral("There is no scene video script yet: write one with write_scene."));
  // 2 + 1 + 4 + 3 words: "well-known" is one word and the dash between spaces another.
  EXPECT_EQ(changed("write_scene",
                    R"({"lines": [{"beat": " Hook\n", "text": "  Dreams lie."},
                                  {"beat": "The twist", "text": "Or\tdo they?"},
                                  {"beat": "The ask", "text": "A well-known \u2014 show."}]})",
                    Change::scene),
            "Wrote the scene video's 3 lines, about 4 s read aloud, as one undo step.");
  // The lines have 2, 3 and 4 words: nine at 0.4 s are 3.6 s. The answer and this record round
  // that to 4, while read_scene keeps the decimal.
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Scene{3, 4}));
  const SceneVideo& scene = *episode->episode().scene;
  EXPECT_EQ(scene.lines.size(), 3u);
  EXPECT_EQ(scene.lines[0].id.value.front(), 'l');
  // With no earlier scene to take a look from, these are the starting values.
  EXPECT_EQ(scene.behind, VezuveVor::Moment::Behind::cover);
  EXPECT_EQ(scene.captions, VezuveVor::Moment::Captions::word);
  EXPECT_FALSE(scene.captionScale || scene.sceneArt || scene.sceneMotion);
  EXPECT_EQ(call(QStringLiteral("read_scene")).text.toStdString(),
            "1. Hook: Dreams lie.\n2. The twist: Or\tdo they?\n3. The ask: A well-known \u2014 show.\n\n"
            "Not recorded yet: about 3.6 s read aloud.");
  // Every written line is new, so the same script again is a second step.
  const auto step = episode->history().undoStep();
  changed("write_scene", script(3, 3).c_str(), Change::scene);
  changed("write_scene", script(3, 3).c_str(), Change::scene);
  EXPECT_NE(episode->history().undoStep(), step);
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(SceneTools, SecondsAreRoundedAsTheyAreRead) {
  struct Case {
    int first, second;
    const char* answer;
    const char* read;
  };
  // The total is rounded, not each line. Two lines of 29 words are 11.6 s each; rounded one by one
  // they would make 24, but 58 words are 23.2 s and give 23.
  const Case cases[] = {
      {28, 28, "Wrote the scene video's 2 lines, about 22 s read aloud, as one undo step.",
       "Not recorded yet: about 22.4 s read aloud."},
      {29, 29, "Wrote the scene video's 2 lines, about 23 s read aloud, as one undo step.",
       "Not recorded yet: about 23.2 s read aloud."},
      {75, 75, "Wrote the scene video's 2 lines, about 60 s read aloud, as one undo step.",
       "Not recorded yet: about 60.0 s read aloud."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changed("write_scene", script(c.first, c.second).c_str(), Change::scene), c.answer);
    EXPECT_TRUE(call(QStringLiteral("read_scene")).text.endsWith(QString::fromUtf8(c.read))) << c.first;
  }
  EXPECT_EQ(changes.back().made, ProducerChange::Made(ProducerChange::Scene{2, 60}));
}

TEST_F(SceneTools, ANewScriptSetsTheReadingAsideAndKeepsTheLook) {
  SceneVideo recorded{{{VezuveVor::EntityID{"l_old"}, "Hook", "Old words"}},
                      SceneVideo::Voice{VezuveVor::Source{{"s_scene"}, VezuveVor::Source::Kind::recording,
                                                          "media/scene.wav", 1, 1000000, "Scene", std::nullopt},
                                        {{"Old", 0, 24000}, {"words", 30000, 60000}}},
                      VezuveVor::Moment::Behind::waveform, VezuveVor::Moment::Captions::line, 1.25,
                      std::vector<std::string>{"media/art.png"}, true};
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::setScene(recorded), Change::scene));
  // The length comes from the source, 1000000 samples at 48000 a second, or 20.8 s, and not from
  // the last word, which ends at 1.25 s.
  EXPECT_EQ(call(QStringLiteral("read_scene")).text.toStdString(), "1. Hook: Old words\n\nRecorded: 20.8 s.");
  changed("write_scene", script(10, 10).c_str(), Change::scene);
  const SceneVideo& scene = *episode->episode().scene;
  EXPECT_FALSE(scene.voice);
  EXPECT_EQ(scene.behind, recorded.behind);
  EXPECT_EQ(scene.captions, recorded.captions);
  EXPECT_EQ(scene.captionScale, recorded.captionScale);
  EXPECT_EQ(scene.sceneArt, recorded.sceneArt);
  EXPECT_EQ(scene.sceneMotion, recorded.sceneMotion);
  EXPECT_TRUE(call(QStringLiteral("read_scene")).text.endsWith(QStringLiteral("\n\nNot recorded yet: about 8.0 s read aloud.")));
  // Undo brings the old script back with its reading.
  episode->undo();
  // Compares the whole scene, so the voice, its word times and the look must all come back in one
  // undo.
  EXPECT_EQ(episode->episode().scene, recorded);
}

TEST_F(SceneTools, RefusalsChangeNothing) {
  struct Case {
    std::string arguments;
    const char* text;
  };
  // The first line alone has 200 words, over the limit of 150, so this case has two faults and
  // shows which is named first.
  const std::string blankSecond = R"({"lines": [{"beat": "Hook", "text": ")" + words(200) +
                                  R"("}, {"beat": "The ask", "text": "  \n "}]})";
  std::string nine = R"({"lines": [)";
  for (int i = 0; i < 9; ++i) nine += std::string(i ? ", " : "") + R"({"beat": "Beat", "text": "Words"})";
  nine += "]}";
  // A number given as text counts as missing words and is blamed on its line, but an entry that is
  // a bare string makes the whole list fail.
  const Case cases[] = {
      {"{}", "lines holds two to eight lines."},
      {R"({"lines": "Hook: dreams"})", "lines holds two to eight lines."},
      {R"({"lines": [{"beat": "Hook", "text": "Dreams"}]})", "lines holds two to eight lines."},
      {R"({"lines": [{"beat": "Hook", "text": "Dreams"}, "The ask: listen"]})", "lines holds two to eight lines."},
      {nine, "lines holds two to eight lines."},
      {R"({"lines": [{"beat": "Hook", "text": "Dreams"}, {"beat": "   ", "text": "Listen"}]})",
       "Line 2 needs its beat and its words."},
      {R"({"lines": [{"beat": "Hook", "text": 5}, {"beat": "The ask", "text": "Listen"}]})",
       "Line 1 needs its beat and its words."},
      {R"({"lines": [{"text": "Dreams"}, {"beat": "The ask", "text": "Listen"}]})",
       "Line 1 needs its beat and its words."},
      // A blank line is refused for that line before the length is counted.
      {blankSecond, "Line 2 needs its beat and its words."},
      {script(75, 76), "The script has 151 words; a scene video takes at most 150."},
  };
  for (const Case& c : cases) refused("write_scene", c.arguments.c_str(), c.text);
  // Exactly 150 words still pass, so the limit lies between this script and the one of 151 above.
  changed("write_scene", script(75, 75).c_str(), Change::scene);
}

TEST_F(SceneToolsUntranscribed, WritingNeedsATranscript) {
  refused("write_scene", script(3, 3).c_str(), "There is no transcript yet; the person transcribes on the Edit stage.");
}
