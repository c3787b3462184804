// tune_studio_sound and measure_loudness with the studio audio services' own measurements of
// recordings spoken by espeak-ng.
#include "MixFixture.hpp"
#include "StudioTools.hpp"

#include "Change.hpp"

using namespace Corvane;

// Makes its tools directly, without ToolsTest, so it collects the reported changes itself.
TEST(RealSound, TunesAndMeasuresMadeRecordings) {
  MixTesting::MixEpisode made;
  MIX_SPOKEN_OR_SKIP(made);
  const auto episode = made.open();
  const auto tools = StudioTools::make(episode, nullptr, 2500, true);
  std::vector<ProducerChange> changes;
  tools->made = [&changes](const ProducerChange& change) { changes.push_back(change); };
  // The time between two looks at whether the sound is ready; polls, set below, is how many looks
  // a call may take.
  tools->measuring.poll = std::chrono::milliseconds(20);

  const auto tuned = QCoro::waitFor(tools->call(QStringLiteral("tune_studio_sound"), "{}"));
  ASSERT_FALSE(tuned.failed) << tuned.text.toStdString();
  // The strength depends on the recordings, so only the text before and after it is compared.
  EXPECT_TRUE(tuned.text.startsWith(QStringLiteral("Tuned for 2 voices. Studio sound is now on, strength ")))
      << tuned.text.toStdString();
  EXPECT_TRUE(tuned.text.endsWith(QStringLiteral(" One undo step."))) << tuned.text.toStdString();
  EXPECT_EQ(episode->history().undoName(), Change::sound);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].made, ProducerChange::Made(ProducerChange::Tuned{2}));
  EXPECT_EQ(changes[0].step, episode->history().undoStep());
  EXPECT_TRUE(episode->sound()->after());

  // Studio sound is being made for the new settings: a call that may not wait is refused.
  tools->measuring.polls = 0;
  const auto early = QCoro::waitFor(tools->call(QStringLiteral("measure_loudness"), "{}"));
  EXPECT_TRUE(early.failed);
  EXPECT_EQ(early.text, QStringLiteral("Studio sound is still being made; measure again in a minute."));

  // 3000 looks 20 ms apart let the call wait for about a minute.
  tools->measuring.polls = 3000;
  const auto measured = QCoro::waitFor(tools->call(QStringLiteral("measure_loudness"), "{}"));
  ASSERT_FALSE(measured.failed) << measured.text.toStdString();
  const QStringList lines = measured.text.split(u'\n');
  ASSERT_EQ(lines.size(), 3) << measured.text.toStdString();
  // Measured values vary, so this fixes no more than the sign and the first digit.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Finished: -1"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("As recorded: "))) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Voices in the finish: Voice 1 "))) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].contains(QStringLiteral(" LUFS, Voice 2 "))) << lines[2].toStdString();
  // Still the one change from the tuning: measuring only reads, and the refused call reported
  // nothing.
  EXPECT_EQ(changes.size(), 1u);
  // Lets pending writes end before the episode and its recordings go out of scope.
  QCoro::waitFor(OpenEpisode::allWritten());
}
