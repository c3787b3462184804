/*
 * Runs ResearchTools::setResearch on an episode package created in a temporary folder and checks
 * the board that results. The fixture's constructor swaps the audio engine factory, builds the
 * episode with a first research request and opens it; call() then hands raw JSON to the tool. One
 * test sends a full board and reads back numbers, counts and the undo name, the other sends bad
 * arguments and expects no undo step.
 */
#include "OpenEpisode.hpp"
#include "ResearchTools.hpp"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Corvane;

namespace {

class SetResearch : public ::testing::Test {
 protected:
  SetResearch() {
    // The factory is set through a static call and so outlasts this object; the destructor puts
    // the empty one back for later tests.
    OpenEpisode::useEngines(
        [](std::shared_ptr<AudioCore::Sources>,
           AudioCore::Engine::MainExecutor) -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
          return std::unexpected(AudioCore::AudioError::device);
        });
    VezuveVor::Episode start = VezuveVor::Episode::makeNew("Dreams", 1700000000, 1);
    VezuveVor::Research asked{.topic = "Dreams", .read = 0};
    asked.brief.notes = {{"notes/n_a.txt", "mine.txt"}};
    start.research = asked;
    auto made = VezuveVor::EpisodePackage::create(dir.filePath(QStringLiteral("E.corvane")).toStdString(), start);
    EXPECT_TRUE(made);
    episode = std::make_unique<OpenEpisode>(*made, start, OpenEpisode::Transcripts{}, nullptr);
  }
  ~SetResearch() override {
    // The episode goes first and its writes are waited for, because dir removes the folder right
    // after this body.
    episode.reset();
    QCoro::waitFor(OpenEpisode::allWritten());
    OpenEpisode::useEngines({});
  }
  Producer::ProducerToolResult call(const char* arguments) {
    return ResearchTools::setResearch(*episode, QByteArray(arguments));
  }

  QTemporaryDir dir;
  std::unique_ptr<OpenEpisode> episode;
};

}  // namespace

TEST_F(SetResearch, TheBoardIsSetWholeKeepingTheRequest) {
  const auto result = call(R"({"angle": "Dreams sort", "why": "Because", "read": 1,
      "findings": [{"title": "Study", "kind": "paper", "quote": "q", "url": "https://a.org"},
                   {"number": 7, "title": "Mine", "kind": "note", "note": 1},
                   {"title": "News", "kind": "news"}],
      "conflicts": [{"title": "How much", "detail": "[1] and [7]"}],
      "questions": [{"title": "Why?", "answered": true}, {"title": ""}]})");
  EXPECT_FALSE(result.failed) << result.text.toStdString();
  const auto& board = episode->episode().research.value();
  EXPECT_EQ(board.topic, "Dreams");
  EXPECT_EQ(board.angle, "Dreams sort");
  EXPECT_EQ(board.read, 3);  // at least the findings kept
  ASSERT_EQ(board.sources.size(), 3u);
  EXPECT_EQ(board.sources[0].number, 1);
  EXPECT_EQ(board.sources[1].number, 7);
  EXPECT_EQ(board.sources[1].note, "notes/n_a.txt");
  // Findings without a number are given 1 and 2, passing over the 7 the second one brought.
  EXPECT_EQ(board.sources[2].number, 2);
  EXPECT_EQ(board.conflicts.size(), 1u);
  // Two questions were sent; the one with an empty title is dropped.
  ASSERT_EQ(board.questions.size(), 1u);
  EXPECT_TRUE(board.questions[0].answered);
  EXPECT_EQ(episode->history().undoName(), Change::research);
}

TEST_F(SetResearch, BadArgumentsChangeNothing) {
  const char* cases[] = {
      "not json",
      R"({"findings": []})",
      R"({"angle": "a", "findings": [{"title": "t", "kind": "rumour"}]})",
      R"({"angle": "a", "findings": [{"title": "", "kind": "paper"}]})",
      R"({"angle": "a", "findings": [{"title": "t", "kind": "note", "note": 2}]})",
  };
  for (const char* arguments : cases) {
    EXPECT_TRUE(call(arguments).failed) << arguments;
    // One episode serves all the cases, so a change left by an earlier one would show here too.
    EXPECT_FALSE(episode->canUndo()) << arguments;
  }
}
