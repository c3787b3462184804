// The plan's coach with a Producer whose brains are stand-ins of the test and a rehearsal on the
// engine's fake capture with a transcription of the test's: when it may work, the rewrite and
// its notes, every way a rehearsal ends, the rehearsal's instruction word for word, and the
// language dictation listens for.
#include "PlanTesting.hpp"

#include "PlanRequest.hpp"
#include "PlanStageTexts.hpp"
#include "StudioTestSupport.hpp"

#include "StudioAudio/dictation/Dictation.hpp"
#include "AudioCore/Decoder.hpp"

#include "VezuveVor/words/ProducerClock.hpp"

#include <QLocale>
#include <QSignalSpy>

using namespace Corvane;
using namespace Corvane::test;
using namespace Qt::StringLiterals;
using Producer::AgentEvent;
using Producer::AgentStream;
using VezuveVor::EntityID;

namespace {

class Coach : public ProducerFixture {
 protected:
  // A microphone of the fake capture whose take dictation hears as `said`.
  Rehearsal::Input microphone() {
    Rehearsal::Input input;
    input.allowed = []() -> QCoro::Task<bool> { co_return true; };
    input.capture = []() -> std::expected<std::optional<AudioCore::Capture>, AudioCore::AudioError> {
      return std::optional<AudioCore::Capture>(AudioCore::Capture::fake(512, 1));
    };
    input.transcribe = [this](std::filesystem::path, std::string language) -> QCoro::Task<std::optional<std::string>> {
      heardIn = language;
      co_return std::optional<std::string>(said);  // a copy: the task takes what it is given
    };
    return input;
  }

  std::string said = "so we start with the news";
  std::string heardIn;
};

TEST_F(Coach, ItIsFreeAndCanRewriteByTheProducersWorkAndThePlan) {
  open(planned({part("p_a", "")}));
  make(std::nullopt, producer.get());
  EXPECT_TRUE(plan->isFree());
  EXPECT_FALSE(plan->canRewrite()) << "every part blank";
  plan->rename("Open");
  EXPECT_FALSE(plan->canRewrite()) << "the stored plan counts, not the draft";
  clock.advance(600ms);
  EXPECT_TRUE(plan->canRewrite());

  // Any turn of the Producer's makes it busy.
  QSignalSpy told(plan.get(), &PlanData::coachChanged);
  auto other = producer->run(ProducerJob::script, u"x"_s, std::nullopt, episode);
  EXPECT_FALSE(plan->isFree());
  EXPECT_FALSE(plan->canRewrite());
  EXPECT_GE(told.count(), 1);
  endTurn();
  EXPECT_TRUE(plan->isFree());

  // Without a Producer only the rehearsal counts.
  plan.reset();
  make();
  EXPECT_TRUE(plan->isFree());
  EXPECT_TRUE(plan->canRewrite());
}

TEST_F(Coach, TheRewriteNeedsAnAgentAndSaysWhenItChangedNothing) {
  open(planned({part("p_a", "Open", {point("o_1", "Hello")})}));
  brain = Brain::builtIn;
  make(std::nullopt, producer.get());
  plan->rename("Opening");
  QCoro::waitFor(plan->rewrite());
  EXPECT_EQ(stored()[0].title, "Opening") << "the draft is stored first";
  EXPECT_TRUE(turns.empty()) << "the on-device model is not asked";
  EXPECT_EQ(lastNote(), ProducerNote::Kind::rewriteNeedsAgent);

  brain = Brain::claudeCode;
  auto rewriting = plan->rewrite();
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(turns[0].job, ProducerJob::rewrite);
  EXPECT_TRUE(turns[0].prompt.endsWith(QString::fromUtf8(PlanStageTexts::rewritePrompt)));
  EXPECT_TRUE(turns[0].prompt.contains(u"Rewrite in our voice"_s)) << "what the person asked comes first";
  EXPECT_TRUE(producer->runs(ProducerJob::rewrite, *episode));
  endTurn();
  QCoro::waitFor(std::move(rewriting));
  EXPECT_EQ(lastNote(), ProducerNote::Kind::rewriteUnfinished);
  EXPECT_EQ(plan->mode(), PromptMode::points);

  // A rewrite that wrote the scripts shows them.
  auto again = plan->rewrite();
  endTurn([&] {
    auto parts = stored();
    parts[0].script = "Hello there.\nWe begin.";
    ASSERT_TRUE(episode->apply(VezuveVor::Edit::setRundown({parts}), Change::plan));
  });
  QCoro::waitFor(std::move(again));
  EXPECT_EQ(plan->mode(), PromptMode::script);
}

TEST_F(Coach, ARehearsalWithoutAMicrophoneSaysSo) {
  open(planned({part("p_a", "Open")}));
  make(std::nullopt, producer.get());
  QCoro::waitFor(plan->rehearse());
  EXPECT_EQ(plan->rehearsing(), std::nullopt);
  EXPECT_EQ(plan->rehearsal()->phase(), Rehearsal::Phase::off);
  EXPECT_EQ(lastNote(), ProducerNote::Kind::rehearsalNoMicrophone);
}

TEST_F(Coach, ARehearsalCoachesThePartRehearsedThroughEveryEnding) {
  open(planned({part("p_a", "Open"), part("p_b", "Cold open", {point("o_1", "The news")}, "One two three four"),
                part("p_c", "")}));
  make(EntityID{"p_b"}, producer.get(), microphone());
  const auto cards = [&] {
    return std::count_if(thread().begin(), thread().end(),
                         [](const ProducerItem& item) { return std::holds_alternative<ProducerRehearsal>(item.kind); });
  };

  // Cancelled: nothing is added.
  QCoro::waitFor(plan->rehearse());
  ASSERT_EQ(plan->rehearsal()->phase(), Rehearsal::Phase::listening);
  EXPECT_FALSE(plan->isFree());
  EXPECT_FALSE(plan->canRewrite());
  plan->rehearsal()->cancel();
  QCoro::waitFor(plan->rehearsed());
  EXPECT_EQ(cards(), 0);

  // Heard nothing: the card alone, no turn.
  said.clear();
  QCoro::waitFor(plan->rehearse());
  QTest::qWait(50);
  QCoro::waitFor(plan->rehearsed());
  EXPECT_EQ(cards(), 1);
  EXPECT_TRUE(turns.empty());

  // Heard: the part rehearsed is coached even when another was selected meanwhile.
  said = "so we start with the news";
  QCoro::waitFor(plan->rehearse());
  EXPECT_EQ(plan->rehearsing(), EntityID{"p_b"});
  plan->select(EntityID{"p_c"});
  QTest::qWait(50);
  auto coaching = plan->rehearsed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !turns.empty(); }, 10000));
  EXPECT_EQ(heardIn, "en");
  ASSERT_EQ(cards(), 2);
  const auto& card = std::get<ProducerRehearsal>(thread().back().kind);
  EXPECT_EQ(card.part, "Cold open");
  EXPECT_EQ(card.number, 2);
  EXPECT_GT(card.length, 0);
  EXPECT_EQ(turns[0].job, ProducerJob::rehearsal);
  Rehearsal::Heard heard;
  heard.said = said;
  heard.reading = VezuveVor::RehearsalReading(said, card.length);
  const QString expected =
      QString::fromStdString(PlanRequest::rehearsal(part("p_b", "Cold open"), 2, heard, 4 * PlanData::wordFrames));
  EXPECT_EQ(turns[0].prompt.right(expected.size()).toStdString(), expected.toStdString());
  EXPECT_TRUE(expected.contains(QString::fromStdString(VezuveVor::ProducerClock::text(card.length))));
  endTurn();
  QCoro::waitFor(std::move(coaching));
}

// Real speech end to end: festival's voice says the part while the fake capture records for as
// long (it cannot play a file, so the spoken take is laid beside what it wrote and dictated in its
// place), the project's own dictation hears it, and the prompt the brain gets carries what was
// heard with the take's length, pace and crutch words.
TEST_F(Coach, ARehearsalOfRealSpeechReachesTheBrainWithItsFigures) {
  if (!StudioAudio::Dictation::prepare("en")) GTEST_SKIP() << "pocketsphinx's English model is not installed";
  const std::filesystem::path spoken = dir.filePath(u"spoken.wav"_s).toStdString();
  const std::string sentence =
      "Welcome back to the show. Today we talk about making radio at home, you know, with one microphone and a "
      "quiet room, you know.";
  if (!StudioTest::speakHeard(sentence, spoken)) GTEST_SKIP() << "festival's voice or sox is missing";
  const auto reference = StudioAudio::Dictation::transcribe(spoken, "en");
  ASSERT_TRUE(reference && !reference->empty()) << "the dictation hears festival's voice";
  std::int64_t speechFrames = 0;
  if (auto decoder = AudioCore::Decoder::open(spoken)) speechFrames = decoder->frames;
  ASSERT_GT(speechFrames, 5 * 48'000);

  open(planned({part("p_a", "Cold open", {point("o_1", "Making radio at home")},
                     "Welcome back. Today we talk about radio.")}));
  Rehearsal::Input input = microphone();
  input.transcribe = [&](std::filesystem::path take, std::string language) -> QCoro::Task<std::optional<std::string>> {
    heardIn = language;
    std::filesystem::copy_file(spoken, take.replace_extension(".wav"),
                               std::filesystem::copy_options::overwrite_existing);
    co_return StudioAudio::Dictation::transcribe(take, language);
  };
  make(VezuveVor::EntityID{"p_a"}, producer.get(), std::move(input));
  QCoro::waitFor(plan->rehearse());
  ASSERT_EQ(plan->rehearsal()->phase(), Rehearsal::Phase::listening);
  // As long as the speech, and past the ten seconds a pace needs.
  QTest::qWait(std::max(int(speechFrames / 48), 10'500));
  auto coaching = plan->rehearsed();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !turns.empty(); }, 120000)) << "the rehearsal's turn";
  EXPECT_EQ(heardIn, "en");

  const auto& card = std::get<ProducerRehearsal>(thread().back().kind);
  EXPECT_EQ(card.part, "Cold open");
  EXPECT_GE(card.length, speechFrames - 48'000) << "the take ran as long as the speech";
  Rehearsal::Heard heard;
  heard.said = *reference;
  heard.reading = VezuveVor::RehearsalReading(*reference, card.length);
  ASSERT_GE(heard.reading.words, 10) << *reference;
  ASSERT_TRUE(heard.reading.wordsPerMinute()) << "long enough and enough words for a pace";
  const QString expected =
      QString::fromStdString(PlanRequest::rehearsal(stored()[0], 1, heard, stored()[0].scriptWords() * PlanData::wordFrames));
  EXPECT_EQ(turns[0].prompt.right(expected.size()).toStdString(), expected.toStdString());
  EXPECT_TRUE(expected.contains(QString::fromStdString(VezuveVor::ProducerClock::text(card.length))));
  EXPECT_TRUE(expected.contains(u"at %1 words a minute"_s.arg(*heard.reading.wordsPerMinute()))) << expected.toStdString();
  EXPECT_TRUE(expected.contains(QString::fromStdString(*reference))) << "what dictation heard, as it heard it";
  endTurn();
  QCoro::waitFor(std::move(coaching));
}

TEST(PlanRequest, TheRehearsalInstructionWordForWord) {
  VezuveVor::RehearsalReading reading;
  reading.length = 83 * 48'000;
  reading.words = 205;  // 148 a minute
  reading.crutch = "like";
  reading.crutchCount = 4;
  const auto cold = part("p_2", "Cold open");
  EXPECT_EQ(
      PlanRequest::rehearsal(cold, 2, {"we begin", reading}, 4'608'000),
      "The person just rehearsed part 2, \u201CCold open\u201D out loud; nothing was recorded. It ran 1:23 at 148 "
      "words a minute. Its script reads aloud in about 1:36. They said \u201Clike\u201D 4 times. What they said, "
      "as dictation on this computer heard it: \u201Cwe begin\u201D\nRead the part with read_plan, then tell "
      "them in two or three short sentences, like a producer in the room: what landed, what came late or was "
      "left out against the talking points, and one thing to try. Don't change the plan. Answer in the "
      "language they spoke.");

  // Untitled, too few words for a pace, no script and no crutch word: those clauses go.
  VezuveVor::RehearsalReading short_;
  short_.length = 5 * 48'000;
  short_.words = 3;
  const std::string plain = PlanRequest::rehearsal(part("p_3", ""), 3, {"a b c", short_}, 0);
  EXPECT_TRUE(
      plain.starts_with("The person just rehearsed part 3 out loud; nothing was recorded. It ran 0:05. What "
                        "they said, as dictation on this computer heard it: \u201Ca b c\u201D\n"))
      << plain;
}

TEST(PlanLanguage, ThePartsWordsThenTheLocaleThenEnglish) {
  auto german = part("p_1", "Der Anfang",
                     {point("o_1", "Wir sprechen heute über die Arbeitswoche und warum sie kürzer werden sollte")},
                     "Guten Morgen und herzlich willkommen zu unserer Sendung über die Arbeit der Zukunft.");
  EXPECT_EQ(PlanData::language(german), "de");
  const auto empty = part("p_2", "");
  EXPECT_EQ(PlanData::language(empty), "en") << "the C locale names no language";
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  EXPECT_EQ(PlanData::language(empty), "fr");
  QLocale::setDefault(QLocale::c());
}

}  // namespace
