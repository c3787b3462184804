// The sound check's result tags and advice: each rule at its boundaries, and the decibel text.
#include "SoundCheckResults.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using VezuveVor::SoundCheck;

namespace {

SoundCheck result(std::optional<double> noise, std::int64_t hum, std::optional<double> voice,
                  std::optional<double> peak, double spoken, double echo) {
  SoundCheck check{};
  check.noise = noise;
  check.hum = hum;
  check.voice = voice;
  check.peak = peak;
  check.spoken = spoken;
  check.echo = echo;
  return check;
}

std::string label(const std::optional<SoundCheckResults::Tag>& tag) { return tag ? tag->label.toStdString() : "-"; }

}  // namespace

TEST(SoundCheckResults, Decibels) {
  const std::pair<double, const char*> rows[] = {
      {-52.4, "\u221252 dB"}, {-52.5, "\u221253 dB"}, {-0.4, "0 dB"}, {-0.5, "\u22121 dB"}, {3.5, "4 dB"}, {0, "0 dB"}};
  for (const auto& [level, text] : rows) EXPECT_EQ(SoundCheckResults::decibels(level).toStdString(), text) << level;
}

TEST(SoundCheckResults, TagsAtTheirBoundaries) {
  struct Row {
    SoundCheck check;
    const char* noise;
    const char* voice;
    const char* echo;
  };
  const Row rows[] = {
      {result(std::nullopt, 50, -20.0, -6.0, 3, 0), "-", "Voice \u221220 dB · good", "-"},
      {result(-60.0, 50, -20.0, -6.0, 3, 0.2), "Noise \u221260 dB · hum at 50 Hz", "Voice \u221220 dB · good", "Dry room"},
      {result(-50.0, 0, -36.0, -0.6, 3, 0.4), "Noise \u221250 dB · quiet", "Voice \u221236 dB · good", "A little echo"},
      {result(-40.0, 0, -36.1, std::nullopt, 3, 0.5), "Noise \u221240 dB · some noise", "Voice \u221236 dB · too quiet",
       "Echoey room"},
      {result(-39.9, 0, -20.0, -0.5, 3, 0), "Noise \u221240 dB · noisy", "Voice \u22121 dB · clipping", "-"},
      {result(-60.0, 0, -20.0, -6.0, 0.39, 0), "Noise \u221260 dB · quiet", "No voice heard", "-"},
      {result(-60.0, 0, std::nullopt, std::nullopt, 3, 0), "Noise \u221260 dB · quiet", "No voice heard", "-"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(label(SoundCheckResults::noise(row.check)), row.noise);
    EXPECT_EQ(SoundCheckResults::voice(row.check).label.toStdString(), row.voice);
    EXPECT_EQ(label(SoundCheckResults::echo(row.check)), row.echo);
  }
  const auto hum = SoundCheckResults::noise(rows[1].check);
  EXPECT_EQ(hum->tone.toStdString(), "warning") << "hum comes before a quiet room";
  EXPECT_EQ(SoundCheckResults::noise(rows[3].check)->icon.toStdString(), "") << "some noise has no icon";
  EXPECT_EQ(SoundCheckResults::tags(rows[0].check).size(), 1) << "only the voice tag";
  EXPECT_EQ(SoundCheckResults::tags(rows[1].check).size(), 3);
}

TEST(SoundCheckResults, OneSentenceOfAdviceTheFirstThatApplies) {
  using Advice = SoundCheck::Advice;
  EXPECT_EQ(SoundCheckResults::advice(Advice::none), QString());
  EXPECT_EQ(SoundCheckResults::advice(result(-60.0, 50, -20.0, -6.0, 0.39, 0.6).advice()),
            SoundCheckResults::advice(Advice::silent));
  EXPECT_EQ(result(-60.0, 50, -20.0, -6.0, 3, 0).advice(), Advice::hum) << "the hum unless the voice comes first";
  for (const Advice advice : {Advice::silent, Advice::clipping, Advice::quiet, Advice::hum, Advice::noisy, Advice::echo})
    EXPECT_FALSE(SoundCheckResults::advice(advice).isEmpty());
  EXPECT_TRUE(SoundCheckResults::advice(Advice::hum).startsWith(u"There's a hum"));
}
