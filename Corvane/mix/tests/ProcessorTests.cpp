// The processor chain's rows: values, details and bars at the standard settings and at other
// strengths and amounts, the loudness row, the steps' raw texts and settings, and the switch of
// one step through the model as one Studio sound step.
#include "MixFixture.hpp"
#include "Processor.hpp"

#include <gtest/gtest.h>

namespace {

using namespace Corvane;
using namespace Qt::StringLiterals;
using Step = Processor::Step;
using VezuveVor::StudioSound;

// Keeps the rows' order, so one list comparison checks both the texts and their positions.
QStringList values(const std::vector<Processor>& rows) {
  QStringList out;
  for (const auto& row : rows) out << row.value;
  return out;
}

// 70 is the strength at which the amounts apply as stored: the bar of the first row is 0.55, the
// plain 550 of its setting in thousandths.
TEST(Processors, TheStandardSettingsAtTheirStrength) {
  const auto rows = Processor::rows(StudioSound::standard(), 70);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(values(rows), (QStringList{u"−18 dB"_s, u"Off"_s, u"−8 dB"_s, u"Warm"_s, u"−4 dB"_s, u"70%"_s,
                                       u"2.5:1"_s, u"−16 LUFS"_s}));
  EXPECT_EQ(rows[6].detail, u"Gentle, 2.5 to 1"_s);
  EXPECT_EQ(rows[0].detail, u"Noise and hum out, voice kept"_s);
  EXPECT_EQ(rows[7].detail, u"Finished level and a safe peak"_s);
  EXPECT_DOUBLE_EQ(rows[0].amount, 0.55);
  EXPECT_DOUBLE_EQ(rows[1].amount, 0.3) << "an off room still shows its amount";
  EXPECT_FALSE(rows[1].on);
  // The loudness bar measures the target's distance from −3000 over a span of 1750: −1600 gives
  // 1400 / 1750 = 0.8.
  EXPECT_NEAR(rows[7].amount, 1400.0 / 1750.0, 1e-12);
  // Ties each row's position to its step, which the fixed indexes in these tests rely on.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].step, Step::allCases()[i]);
}

TEST(Processors, OtherStrengthsAndAmounts) {
  struct Case {
    int strength;
    Step step;
    int amount;
    const char16_t* value;
    const char16_t* detail;  // empty: not checked
    double bar;
  };
  // Bars scale the amount by strength / 70, cut to thousandths and capped at 1: 500 at strength
  // 100 is 714.28, so 0.714, and 250 at 71 is 253.57, so 0.253. That small rise still reads 2.5:1
  // but already turns "Gentle" into "Firm". Strength 0 empties the bar and brings the ratio down
  // to 1.0.
  const Case cases[] = {
      {0, Step::clean, 550, u"−0 dB", u"", 0},
      {0, Step::tone, 500, u"Subtle", u"", 0},
      {0, Step::level, 700, u"0%", u"", 0},
      {0, Step::compress, 250, u"1.0:1", u"Gentle, 1.0 to 1", 0},
      {100, Step::tone, 500, u"Warmer", u"", 0.714},
      {71, Step::compress, 250, u"2.5:1", u"Firm, 2.5 to 1", 0.253},
      {100, Step::level, 1000, u"100%", u"", 1},
      {70, Step::clean, 1000, u"−32 dB", u"", 1},
      {100, Step::clean, 1000, u"−46 dB", u"", 1},  // the dB rule is not capped
      {70, Step::breaths, 1000, u"−20 dB", u"", 1},
      {70, Step::deess, 125, u"−2 dB", u"", 0.125},  // 1.5 rounds away from zero
  };
  for (const Case& c : cases) {
    // Every case starts from the standard settings with one amount changed. The amount is reached
    // through the step's member pointer, which is null for loudness, so a loudness case cannot be
    // added to this table; it is checked separately below.
    StudioSound sound = StudioSound::standard();
    (sound.*c.step.path()).amount = c.amount;
    const Processor row = Processor::rows(sound, c.strength)[std::size_t(c.step.value())];
    EXPECT_EQ(row.value, QString::fromUtf16(c.value)) << c.strength << " " << c.step.rawValue();
    if (*c.detail) {
      EXPECT_EQ(row.detail, QString::fromUtf16(c.detail)) << c.step.rawValue();
    }
    EXPECT_NEAR(row.amount, c.bar, 1e-9) << c.step.rawValue();
  }
  StudioSound loud = StudioSound::standard();
  loud.target = -1450;
  EXPECT_EQ(Processor::rows(loud, 0)[7].value, u"−14 LUFS"_s) << "cut, not rounded, and no strength";
  loud.target = -500;
  // −500 lies 2500 above −3000, so the raw amount is about 1.43. It is left uncapped in the row
  // and limited only in variant(), which is what the view reads.
  EXPECT_NEAR(Processor::rows(loud, 70)[7].amount, 2500.0 / 1750.0, 1e-12);
  EXPECT_EQ(Processor::rows(loud, 70)[7].variant()[u"bar"_s].toDouble(), 1.0) << "the bar never passes full";
  // Switched off, the row says so and hides its target; the room does the reverse and shows its
  // level once it is on.
  loud.loudness = false;
  loud.room.on = true;
  EXPECT_EQ(Processor::rows(loud, 70)[7].value, u"Off"_s);
  EXPECT_EQ(Processor::rows(loud, 70)[1].value, u"−5 dB"_s);
}

// The locale is passed in here instead of being taken from the default. It changes the decimal
// mark in both the value and the detail, while the words stay the same.
TEST(Processors, TheRatioFollowsTheLocale) {
  EXPECT_EQ(Processor::rows(StudioSound::standard(), 70, QLocale(u"de_DE"_s))[6].value, u"2,5:1"_s);
  EXPECT_EQ(Processor::rows(StudioSound::standard(), 70, QLocale(u"de_DE"_s))[6].detail, u"Gentle, 2,5 to 1"_s);
}

TEST(Processors, StepsByRawTextWithTheirSettings) {
  for (const Step step : Step::allCases()) EXPECT_EQ(Step::fromRawValue(step.rawValue()), step);
  // Raw texts are matched by case: "Clean" is the displayed name, not the raw text, so it gives
  // nothing.
  EXPECT_EQ(Step::fromRawValue("Clean"), std::nullopt);
  EXPECT_EQ(Step::fromRawValue("deess")->name(), u"De-ess"_s);
  EXPECT_EQ(Step(Step::room).path(), &StudioSound::room);
  // Loudness is set by a switch and a target and has no amount, so there is no member to point to.
  EXPECT_EQ(Step(Step::loudness).path(), nullptr);
}

TEST(Processors, ASwitchIsOneStudioSoundStepEachTimeAndUndoingTheFirstLeavesNoSettings) {
  MixTesting::MixEpisode fixture(1);
  MixData mix(fixture.open());
  const auto& episode = *mix.episode();
  // A step can be toggled by its raw text, as here, or by its value, as below; both must act on
  // the same settings.
  mix.toggle(u"room"_s);
  ASSERT_TRUE(episode.episode().sound);
  EXPECT_TRUE(episode.episode().sound->room.on);
  EXPECT_FALSE(episode.episode().sound->on) << "the working copy is the standard settings switched off";
  mix.toggle(Step::room);
  EXPECT_FALSE(episode.episode().sound->room.on);
  mix.toggle(Step::loudness);
  EXPECT_FALSE(episode.episode().sound->loudness);
  EXPECT_EQ(mix.processors()[7].value, u"Off"_s);
  // An unknown text must be ignored without adding a step, otherwise the three undos below would
  // not use up the history.
  mix.toggle(u"nonsense"_s);
  mix.episode()->undo();
  mix.episode()->undo();
  EXPECT_TRUE(mix.episode()->canUndo()) << "three steps";
  // The last undo takes the settings away altogether, back to an episode that never had any, and
  // does not leave a switched-off copy.
  mix.episode()->undo();
  EXPECT_FALSE(mix.episode()->canUndo());
  EXPECT_FALSE(episode.episode().sound);
}

TEST(Processors, TheRowsFollowTheStrengthShown) {
  MixTesting::MixEpisode fixture(1);
  MixData mix(fixture.open());
  EXPECT_EQ(mix.processors()[0].value, u"−18 dB"_s);
  // The held strength replaces the one shown straight away, so the first row drops from −18 to −0
  // dB.
  mix.setHeldStrength(0);
  EXPECT_EQ(mix.processors()[0].value, u"−0 dB"_s);
  const QVariantMap row = mix.processorRows()[0].toMap();
  EXPECT_EQ(row[u"name"_s], u"Clean"_s);
  EXPECT_EQ(row[u"icon"_s], u"sf:waveform.path"_s);
  EXPECT_EQ(row[u"iconColor"_s], u"labelToken"_s);
  // The room is off by default, so its switch and name take the muted colours, in contrast to the
  // first row, which is on.
  EXPECT_EQ(mix.processorRows()[1].toMap()[u"switchColor"_s], u"surfaceHigh"_s);
  EXPECT_EQ(mix.processorRows()[1].toMap()[u"nameColor"_s], u"secondaryLabelToken"_s);
}

}  // namespace
