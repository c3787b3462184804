/*
 * Drives the clip tools by name with JSON arguments and checks the answer text, the moments stored
 * in the episode, and the change and undo step that are reported. The tests share the open episode
 * and the changes list of ToolsTest. A clip number is a position in the stored list, so the
 * set_clip tests first propose fourClips, which settles the order Dreams, Hello, Agree, All.
 * Moments hold exact word times, while the listed times and the length limit also count a short
 * lead-in and tail. A second fixture stretches the episode to four minutes to reach that limit.
 */
#include "StudioToolsFixture.hpp"

#include "Change.hpp"

using namespace Corvane;
using namespace Corvane::testing;
using VezuveVor::Moment;

namespace {

class ClipTools : public ToolsTest {
 public:
  // A moment the person made from a sentence, and one offered earlier with a score.
  void earlierMoments() {
    // No score and not picked: a moment without a score is listed as made from a sentence, and a
    // new proposal keeps it. The copy below gets a score and is replaced by the next proposal.
    Moment sentence{VezuveVor::EntityID{"v_sentence"}, 12 * second, std::int64_t(12.8 * second), "I agree", std::nullopt,
                    false, Moment::Behind::waveform, Moment::Captions::line, {Moment::Size::square}};
    Moment scored = sentence;
    scored.id = VezuveVor::EntityID{"v_scored"};
    scored.score = 50;
    scored.picked = true;
    // The scored moment stands first, so the sentence clip must move from index 1 to index 0 once
    // the scored one is dropped. A failed ASSERT returns from this helper only; the calling test
    // goes on.
    ASSERT_TRUE(episode->apply(VezuveVor::Edit::setMoments({scored, sentence}), Change::clips));
  }
  // Reads the list as it is after the latest edit. Call it again after an edit instead of keeping
  // a reference, which may point into a replaced vector.
  const std::vector<Moment>& moments() { return episode->episode().moments; }
};

// Mixes the accepted input forms: a padded title, a time as a plain number, a score as text and a
// score with a fraction. The rows are out of score order and two of them tie, so 40, 90, "40",
// 10.7 has to come out as 90, 40, 40, 10.
constexpr const char* fourClips = R"({"clips": [
    {"from": "0:00", "to": "0:03", "title": " Hello ", "score": 40},
    {"from": "0:05", "to": "0:10", "title": "Dreams", "score": 90},
    {"from": "0:12", "to": "0:15", "title": "Agree", "score": "40"},
    {"from": 0, "to": "0:15", "title": "All", "score": 10.7}]})";

}  // namespace

TEST_F(ClipTools, ProposesRankedClipsAndKeepsTheSentenceClips) {
  earlierMoments();
  const auto answer = call(QStringLiteral("propose_clips"), fourClips);
  ASSERT_FALSE(answer.failed) << answer.text.toStdString();
  EXPECT_EQ(answer.text.toStdString(), "Offered 4 clips as one undo step, the best three picked to render.");
  EXPECT_EQ(episode->history().undoName(), Change::clips);
  ASSERT_EQ(changes.size(), 1u);
  // Counts the clips of this proposal, not the five moments that the episode then holds.
  EXPECT_EQ(changes[0].made, ProducerChange::Made(ProducerChange::Clips{4}));
  // The report carries the undo step that the edit made, which ties it to the history.
  EXPECT_EQ(changes[0].step, episode->history().undoStep());

  // One kept sentence clip plus four new ones; the earlier clip with score 50 is gone.
  ASSERT_EQ(moments().size(), 5u);
  EXPECT_EQ(moments()[0].id, VezuveVor::EntityID{"v_sentence"});
  // Ranking picks only among the new clips; the kept one stays as the person left it.
  EXPECT_FALSE(moments()[0].picked);
  const std::vector<std::string> titles{moments()[1].title, moments()[2].title, moments()[3].title, moments()[4].title};
  EXPECT_EQ(titles, (std::vector<std::string>{"Dreams", "Hello", "Agree", "All"}));  // equal scores keep their order
  const std::vector<bool> picked{moments()[1].picked, moments()[2].picked, moments()[3].picked, moments()[4].picked};
  // The best three by rank are picked, so the tie at 40 does not push a clip out; only the last,
  // with 10, is left.
  EXPECT_EQ(picked, (std::vector<bool>{true, true, true, false}));
  // Snapped to whole words: "Today" at 5.0 s to "strange." ending at 9.9 s; the cough is no word.
  EXPECT_EQ(moments()[1].start, 5 * second);
  // The asked end, 0:10, lies in the pause after the last word, so the end moves back to 9.9 s.
  EXPECT_EQ(moments()[1].end, std::int64_t(9.9 * second));
  EXPECT_EQ(moments()[1].score, 90);
  // 10.7 loses its fraction; rounding would give 11.
  EXPECT_EQ(moments()[4].score, 10);
  EXPECT_EQ(moments()[1].id.value.front(), 'v');
  // The proposal names no sizes, so the clip gets all three.
  EXPECT_EQ(moments()[1].sizes, (std::vector<Moment::Size>{Moment::Size::vertical, Moment::Size::square, Moment::Size::wide}));

  const auto listed = call(QStringLiteral("list_clips")).text.toStdString();
  const auto lines = QString::fromStdString(listed).split(u'\n');
  ASSERT_EQ(lines.size(), 5) << listed;
  // Shown times are wider than the stored 12.0 to 12.8 s: with 0.15 s of lead-in and 0.4 s of tail
  // it plays from 11.85 to 13.2 s, and the clock drops the fractions.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1. “I agree” 0:11–0:13 ("))) << listed;
  EXPECT_TRUE(lines[0].contains(QStringLiteral(" s), made from a sentence, not picked; behind: waveform; captions: line; "
                                               "sizes: square. Opens “I agree.”, ends “…I agree.”.")))
      << listed;
  // 5.0 to 9.9 s plays from 4.85 to 10.3 s, which is 5.45 s; only the first digit of that length
  // is compared.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2. “Dreams” 0:04–0:10 (5."))) << listed;
  EXPECT_TRUE(lines[1].contains(QStringLiteral(" s), score 90, picked; behind: cover; captions: word; sizes: vertical, "
                                               "square, wide. Opens “Today")))
      << listed;
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Dreams are strange.”."))) << listed;

  // One clip alone is picked, and the answer reads the same.
  ASSERT_FALSE(call(QStringLiteral("propose_clips"), R"({"clips": [{"from": "0:00", "to": "0:03", "title": "Hi", "score": 1}]})")
                   .failed);
  EXPECT_EQ(call(QStringLiteral("undo_last_change")).failed, false);
  // The single proposal would leave two moments, the sentence clip and "Hi"; five shows that one
  // undo brought back the whole earlier list.
  EXPECT_EQ(moments().size(), 5u);
}

TEST_F(ClipTools, ListsCutClipsAndNoClips) {
  EXPECT_EQ(call(QStringLiteral("list_clips")).text, QStringLiteral("No clips are offered yet."));
  ASSERT_FALSE(call(QStringLiteral("propose_clips"), fourClips).failed);
  // Takes out every word of "Agree" and the last words of "All", but leaves "Dreams" and "Hello"
  // whole.
  ASSERT_TRUE(episode->apply(VezuveVor::Edit::cut({11 * second, 15 * second}), Change::cut));
  const auto lines = call(QStringLiteral("list_clips")).text.split(u'\n');
  // A clip with nothing left to hear still has its line, so the numbers after it do not shift and
  // set_clip means the same clip.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[2], QStringLiteral("3. “Agree”: every word of it is cut from the episode now."));
  // The last word still heard ends at 9.9 s, and the tail brings the end to 10.3 s. The start is
  // held at 0:00, since the first word leaves no room for a lead-in.
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("4. “All” 0:00–0:10 ("))) << lines[3].toStdString();
}

TEST_F(ClipTools, SetsOneClip) {
  ASSERT_FALSE(call(QStringLiteral("propose_clips"), fourClips).failed);
  // Drops the report of the proposal, so the count below is that of set_clip alone.
  changes.clear();
  // The number and the flag come as text and are still understood. In sizes the repeated "wide"
  // and the unknown "huge" are dropped.
  auto answer = call(QStringLiteral("set_clip"),
                     R"({"clip": "2", "title": " New ", "picked": "false", "captions": "line", "behind": "scenes",
                         "sizes": ["wide", "vertical", "wide", "huge"]})");
  ASSERT_FALSE(answer.failed) << answer.text.toStdString();
  EXPECT_EQ(answer.text.toStdString(), "Changed clip 2, “New”, as one undo step.");
  EXPECT_EQ(episode->history().undoName(), Change::clip);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].made, ProducerChange::Made(ProducerChange::Clip{"New"}));
  // Clip 2 in the tool's count from one is index 1 here, the clip "Hello".
  const Moment& changed = moments()[1];
  EXPECT_EQ(changed.title, "New");
  EXPECT_FALSE(changed.picked);
  EXPECT_EQ(changed.captions, Moment::Captions::line);
  EXPECT_EQ(changed.behind, Moment::Behind::scenes);
  // Stored in the fixed order vertical, square, wide, not in the order given.
  EXPECT_EQ(changed.sizes, (std::vector<Moment::Size>{Moment::Size::vertical, Moment::Size::wide}));

  // "Hello" (0.0 s to 0.4 s) to "show." (2.6 s): the start one word later, the end one word later.
  answer = call(QStringLiteral("set_clip"), R"({"clip": 2, "start_words": 1, "end_words": 1})");
  ASSERT_FALSE(answer.failed) << answer.text.toStdString();
  EXPECT_EQ(moments()[1].start, std::int64_t(0.5 * second));
  EXPECT_EQ(moments()[1].end, std::int64_t(5.4 * second));
}

TEST_F(ClipTools, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* text;
  };
  // One over the limit. The objects are empty, yet the answer is about the count, so the count is
  // checked before any clip is read.
  const char* twenty_one =
      R"({"clips": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}]})";
  // Needs an episode without clips: the upper bound in the answer is the number of clips, here 0.
  const Case before[] = {
      {"set_clip", R"({"clip": 1})", "clip is a number from list_clips, 1 to 0."},
  };
  // Needs the four proposed clips. Clip 1 is "Dreams", already picked, so picking it again changes
  // nothing and is refused. One bad clip refuses the whole proposal: the score of 101 in clip 2
  // also keeps out the good clip 1. The range 0:03 to 0:04.5 lies in the pause between 2.6 and 5.0
  // s and so holds no word.
  const Case after[] = {
      {"propose_clips", "{}", "clips holds one to twenty moments."},
      {"propose_clips", twenty_one, "clips holds one to twenty moments."},
      {"propose_clips", R"({"clips": [5]})", "clips holds one to twenty moments."},
      {"propose_clips", R"({"clips": [{"from": "0:03", "to": "0:01", "title": "a", "score": 1}]})",
       "Clip 1 needs from and to, to after from."},
      {"propose_clips", R"({"clips": [{"to": "0:01", "title": "a", "score": 1}]})",
       "Clip 1 needs from and to, to after from."},
      {"propose_clips", R"({"clips": [{"from": "soon", "to": "0:01", "title": "a", "score": 1}]})",
       "from is a time like 12:40 or 1:02:03."},
      {"propose_clips", R"({"clips": [{"from": "0:00", "to": "0:03", "title": " \n", "score": 1}]})",
       "Clip 1 needs a title."},
      {"propose_clips",
       R"({"clips": [{"from": "0:00", "to": "0:03", "title": "a", "score": 1}, {"from": "0:00", "to": "0:03", "title": "b", "score": 101}]})",
       "Clip 2's score is 0 to 100."},
      {"propose_clips", R"({"clips": [{"from": "0:00", "to": "0:03", "title": "a", "score": "high"}]})",
       "Clip 1's score is 0 to 100."},
      {"propose_clips", R"({"clips": [{"from": "0:03", "to": "0:04.5", "title": "a", "score": 5}]})",
       "No whole word is heard between 0:03 and 0:04."},
      {"set_clip", R"({"clip": 0})", "clip is a number from list_clips, 1 to 4."},
      {"set_clip", R"({"clip": 1})", "It is already so; nothing changed."},
      {"set_clip", R"({"clip": 1, "picked": true})", "It is already so; nothing changed."},
      {"set_clip", R"({"clip": 1, "title": "  "})", "title can't be empty."},
      {"set_clip", R"({"clip": 1, "behind": "screen"})", "behind is cover, photo, video or waveform."},
      {"set_clip", R"({"clip": 1, "behind": "photo"})", "The episode has no photo yet; the person adds one on Package."},
      {"set_clip", R"({"clip": 1, "behind": "video"})",
       "Nothing in the episode was recorded on camera: it has no video to show."},
      {"set_clip", R"({"clip": 1, "captions": "big"})", "captions is word, line or none."},
      {"set_clip", R"({"clip": 1, "sizes": ["huge"]})", "sizes holds one or more of vertical, square, wide."},
      // Clip 2 opens on the episode's very first word.
      {"set_clip", R"({"clip": 2, "start_words": -1})",
       "It can't move so: a clip keeps at least one word, inside the episode."},
      {"set_clip", R"({"clip": 2, "start_words": 40})",
       "It can't move so: a clip keeps at least one word, inside the episode."},
  };
  // Generic because the two tables are arrays of different lengths and therefore of different
  // types.
  auto check = [&](const auto& cases) {
    const QByteArray saved_ = saved();
    const auto steps = episode->history().undoStep();
    for (const Case& c : cases) {
      const auto answer = call(QString::fromUtf8(c.name), c.arguments);
      EXPECT_TRUE(answer.failed) << c.arguments;
      EXPECT_EQ(answer.text.toStdString(), c.text) << c.arguments;
    }
    // Compared once after the whole table, so a stray edit by one case shows here without telling
    // which case made it.
    EXPECT_EQ(saved(), saved_);
    EXPECT_EQ(episode->history().undoStep(), steps);
  };
  // Must run before the proposal below, while the list is still empty.
  check(before);
  ASSERT_FALSE(call(QStringLiteral("propose_clips"), fourClips).failed);
  changes.clear();
  check(after);
  EXPECT_TRUE(changes.empty());
}

namespace {

// One voice of four minutes saying a word at 0:01, one at 2:50 and one at 3:01.
VezuveVor::Episode longEpisode() {
  VezuveVor::Episode e = fixtureEpisode();
  // Leaves one track, one source and one take, so no second voice adds words to the long clip.
  e.tracks.erase(e.tracks.begin() + 1);
  e.sources.resize(1);
  e.sources[0].frames = 240 * second;
  e.takes.resize(1);
  // The take has to grow along with its source; otherwise the words near three minutes would lie
  // outside it.
  e.takes[0].to = 240 * second;
  return e;
}

// The gaps set the lengths: up to "Later." a clip plays from 0.85 to 170.5 s, 169.65 s in all, and
// up to "End." it passes 180 s.
OpenEpisode::Transcripts longWords() {
  return {{VezuveVor::EntityID{"s_ann"},
           VezuveVor::Transcript("en", {said("Once.", 1.0, 1.5), said("Later.", 170.0, 170.1), said("End.", 181.0, 181.1)})}};
}

class LongClips : public ToolsTest {
 public:
  LongClips() : ToolsTest(longEpisode(), longWords()) {}
};

}  // namespace

TEST_F(LongClips, AClipPlaysAtMostThreeMinutes) {
  // From 0:00.85 to 3:01.5 with the lead-in and tail: 3:00.65, written 3:00 as the clock cuts seconds off.
  const QByteArray before = saved();
  auto answer = call(QStringLiteral("propose_clips"),
                     R"({"clips": [{"from": "0:00", "to": "3:10", "title": "All", "score": 5}]})");
  EXPECT_TRUE(answer.failed);
  // The limit is compared with the fraction kept, so 180.65 s is refused although both times read
  // 3:00.
  EXPECT_EQ(answer.text.toStdString(), "Clip 1 lasts 3:00; a clip is at most 3:00.");
  EXPECT_EQ(saved(), before);
  // 2:55 lies after "Later." and before "End.", so the clip snaps to the first two words and fits.
  answer = call(QStringLiteral("propose_clips"), R"({"clips": [{"from": "0:00", "to": "2:55", "title": "Most", "score": 5}]})");
  ASSERT_FALSE(answer.failed) << answer.text.toStdString();
  // One word more brings in "End.", so set_clip applies the same limit as propose_clips.
  answer = call(QStringLiteral("set_clip"), R"({"clip": 1, "end_words": 1})");
  EXPECT_TRUE(answer.failed);
  EXPECT_EQ(answer.text.toStdString(), "That would make it longer than 3:00.");
  // The newest step is still the proposal: the refused change added none.
  EXPECT_EQ(episode->history().undoName(), Change::clips);
}
