// Following speech with the studio's own dictation (pocketsphinx) over a take that festival's
// voice spoke: the point talked about, in words the dictation hears when it reads the file
// itself, is ticked; the other stays open. (Cues and script lines are checked with given words.)
#include "RecordTesting.hpp"

#include "StudioAudio/dictation/Dictation.hpp"
#include "StudioTestSupport.hpp"
#include "VezuveVor/words/SpeechMatch.hpp"

#include <QProcess>

using namespace Corvane;
using namespace RecordTesting;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using State = RecordData::State;

namespace {

struct Dictated : Studio {};

}  // namespace

TEST_F(Dictated, RealDictationTicksThePointTalkedAbout) {
  if (!StudioAudio::Dictation::prepare("en")) GTEST_SKIP() << "pocketsphinx's English model is not installed";
  const auto spoken = dir.path / "spoken.wav";
  if (!StudioTest::speakHeard("Welcome back to the show. Today we talk about making radio at home.", spoken))
    GTEST_SKIP() << "festival's voice or sox is missing";
  // The point is made of what the dictation hears of the file itself; the other point of
  // nothing it hears.
  const auto read = StudioAudio::Dictation::transcribe(spoken, "en");
  ASSERT_TRUE(read);
  const auto reference = VezuveVor::SpeechMatch::words(*read, "en");
  std::string talkedAbout;
  for (const auto& word : reference)
    if (VezuveVor::SpeechMatch::isTelling(word)) talkedAbout += (talkedAbout.empty() ? "" : " ") + word;
  ASSERT_FALSE(talkedAbout.empty()) << "a sentence the dictation hears: " << *read;
  for (const char* word : {"guest", "week"})
    ASSERT_EQ(std::find(reference.begin(), reference.end(), word), reference.end()) << *read;
  auto samples = decoded(spoken);
  ASSERT_FALSE(samples.empty());
  samples.resize(samples.size() + 4 * 48000, 0.0f);

  withMicrophone();
  open(withPlan({part("p_a", {talkedAbout, "Our guest this week"})}));
  ASSERT_TRUE(StudioTest::makeTake(package.url / "takes" / "spoken.caf", samples, 1));
  machine->rig->file = "takes/spoken.caf";
  auto input = fakeInput(machine);
  const auto studio = RecordInput::studio();
  input.speech = studio.speech;
  input.hear = studio.hear;
  RecordData record(episode, &desk, input, State::ready());
  finished(record.prepareSpeech());
  ASSERT_TRUE(record.readyLanguage()) << "English dictates";
  finished(record.start());
  ASSERT_TRUE(record.following());
  EXPECT_TRUE(waitUntil([&] { return record.points()[0].said; }, 120000)) << "the point: " << talkedAbout;
  EXPECT_FALSE(record.points()[1].said) << "a point not talked about stays open";
  machine->rig->state.framesWritten = std::int64_t(samples.size());
  finished(record.stop());
  EXPECT_TRUE(episode->episode().rundown.parts[0].points[0].said) << "ticked in the episode with the take";
}
