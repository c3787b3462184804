// The sound check's result tags and advice: each rule at its boundaries, and the decibel text;
// the microphone rows' detail lines in two locales; what the views read of the sound check's
// model (phases, the room field's level, the input level, the rows).
#include "FakeSoundCheck.hpp"
#include "SoundCheckResults.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <cmath>

using namespace Corvane;
using VezuveVor::SoundCheck;
using namespace Qt::StringLiterals;

namespace {

// The fields are set by name after value-initialising, so mic and micName stay empty and the tests
// here can't depend on them. An absent noise, voice or peak means there was no such reading, which
// is not the same as a very low one. The two trailing doubles are the seconds of voice and then
// the echo; swapping them still compiles.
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

// Writes a missing tag as "-", so a table row can expect "no tag" with a plain string. Noise and
// echo may be missing and go through here; the voice tag is there for every check and is read
// directly.
std::string label(const std::optional<SoundCheckResults::Tag>& tag) { return tag ? tag->label.toStdString() : "-"; }

}  // namespace

TEST(SoundCheckResults, Decibels) {
  // Halves round away from zero: -52.5 gives 53, -0.5 gives 1 and 3.5 gives 4. -0.4 rounds to zero
  // and must lose its sign with it. The minus is U+2212, not a hyphen, so a plain "-52 dB" would
  // fail.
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
  // The rules compare the raw value, not the rounded one in the text. Noise at -40.0 is "some
  // noise" and at -39.9 "noisy", though both read 40; voice at -36.0 is good and at -36.1 too
  // quiet, though both read 36. A peak of -0.5 clips where -0.6 does not, and that tag shows the
  // peak in place of the voice level. An echo of 0 gives no tag, and without a noise reading the
  // hum gives none either.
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
  // This check and the ones below pick table rows by position, so a row added or moved above them
  // changes what they test.
  const auto hum = SoundCheckResults::noise(rows[1].check);
  EXPECT_EQ(hum->tone.toStdString(), "warning") << "hum comes before a quiet room";
  EXPECT_EQ(SoundCheckResults::noise(rows[3].check)->icon.toStdString(), "") << "some noise has no icon";
  // Row 0 has no noise reading and an echo of 0, so both tags are left out of the list rather than
  // kept as blanks.
  EXPECT_EQ(SoundCheckResults::tags(rows[0].check).size(), 1) << "only the voice tag";
  EXPECT_EQ(SoundCheckResults::tags(rows[1].check).size(), 3);
}

TEST(SoundCheckResults, OneSentenceOfAdviceTheFirstThatApplies) {
  using Advice = SoundCheck::Advice;
  EXPECT_EQ(SoundCheckResults::advice(Advice::none), QString());
  // Three rules apply to this check: 0.39 s of voice, a 50 Hz hum and an echo of 0.6. The missing
  // voice wins, because the other readings say little until someone has spoken.
  EXPECT_EQ(SoundCheckResults::advice(result(-60.0, 50, -20.0, -6.0, 0.39, 0.6).advice()),
            SoundCheckResults::advice(Advice::silent));
  EXPECT_EQ(result(-60.0, 50, -20.0, -6.0, 3, 0).advice(), Advice::hum) << "the hum unless the voice comes first";
  // The values are listed by hand, so a new kind of advice has to be added here to have its
  // sentence checked.
  for (const Advice advice : {Advice::silent, Advice::clipping, Advice::quiet, Advice::hum, Advice::noisy, Advice::echo})
    EXPECT_FALSE(SoundCheckResults::advice(advice).isEmpty());
  EXPECT_TRUE(SoundCheckResults::advice(Advice::hum).startsWith(u"There's a hum"));
}

TEST(SoundCheckResults, MicrophoneDetailLines) {
  using Connection = AudioCore::AudioDevice::Connection;
  struct Row {
    AudioCore::AudioDevice device;
    const char* english;
    const char* german;
  };
  // Row b is connected by USB, yet the true last argument is enough to give it the Bluetooth line.
  // Bluetooth and built-in rows leave out the rate. A rate of 0 or below is dropped rather than
  // shown as "0 kHz", and with Connection::other that leaves an empty line.
  const Row rows[] = {
      {microphone("a", "AirPods", Connection::bluetooth, 48000, true), "Bluetooth · not recommended for recording",
       "Bluetooth · not recommended for recording"},
      {microphone("b", "Headset", Connection::usb, 16000, true), "Bluetooth · not recommended for recording",
       "Bluetooth · not recommended for recording"},
      {microphone("c", "Built-in Microphone", Connection::builtIn, 48000), "Built-in", "Built-in"},
      {microphone("d", "Scarlett", Connection::usb, 48000), "USB · 48 kHz", "USB · 48 kHz"},
      {microphone("e", "Apollo", Connection::thunderbolt, 44100), "Thunderbolt · 44.1 kHz", "Thunderbolt · 44,1 kHz"},
      {microphone("f", "Loopback", Connection::virtual_, 88200), "Virtual · 88.2 kHz", "Virtual · 88,2 kHz"},
      {microphone("g", "Mixer", Connection::other, 96000), "96 kHz", "96 kHz"},
      {microphone("h", "Mixer", Connection::other, 0), "", ""},
      {microphone("i", "Mixer", Connection::other, -1), "", ""},
      {microphone("j", "Scarlett", Connection::usb, 0), "USB", "USB"},
      {microphone("k", "Loopback", Connection::virtual_, 0), "Virtual", "Virtual"},
  };
  for (const Row& row : rows) {
    // The locale is passed in, so the result doesn't hang on the machine's own. Just the decimal
    // sign follows it, as in 44.1 and 44,1; the words stay English.
    EXPECT_EQ(SoundCheckResults::microphoneDetail(row.device, QLocale(u"en_US"_s)).toStdString(), row.english)
        << row.device.uid;
    EXPECT_EQ(SoundCheckResults::microphoneDetail(row.device, QLocale(u"de_DE"_s)).toStdString(), row.german)
        << row.device.uid;
  }
}

TEST(SoundCheckModel, WhatTheViewsRead) {
  using Phase = SoundCheckModel::Phase;
  using Connection = AudioCore::AudioDevice::Connection;
  FakeSoundCheck check;
  QSignalSpy phases(&check, &SoundCheckModel::phaseChanged);
  QSignalSpy mics(&check, &SoundCheckModel::micsChanged);
  EXPECT_EQ(check.phaseName(), u"ready"_s);
  EXPECT_FALSE(check.inputLevel()) << "no capture";
  check.capture = AudioCore::CaptureState{};
  EXPECT_FALSE(check.inputLevel()) << "a capture without levels";
  check.capture->levels = {0.5f, 1.0f};
  // 0.5 is about -6.02 dB. The second source at 1.0 would read 0 dB, so taking the loudest or the
  // last source would show here.
  EXPECT_NEAR(*check.inputLevel(), 20 * std::log10(0.5), 1e-9) << "the first source's level";
  // The logarithm of 0 is minus infinity, so the level has to be held at -60 before a meter can
  // draw it.
  check.capture->levels = {0.0f};
  EXPECT_EQ(*check.inputLevel(), -60) << "digital silence is the floor";

  check.set({microphone("usb", "Scarlett", Connection::usb, 48000), microphone("in", "Laptop", Connection::builtIn, 48000)},
            std::string("in"));
  const auto rows = check.micRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_FALSE(rows[0].toMap()[u"selected"_s].toBool());
  EXPECT_TRUE(rows[1].toMap()[u"selected"_s].toBool());
  EXPECT_EQ(rows[1].toMap()[u"name"_s].toString(), u"Laptop"_s);
  // Counted just before the repeated call, so the check doesn't depend on how many signals the
  // earlier steps sent.
  const int micChanges = int(mics.size());
  check.set(check.mics(), std::string("in"));
  EXPECT_EQ(mics.size(), micChanges) << "the same list and choice announce nothing";

  const std::pair<Phase, double> fields[] = {
      {Phase::ready, 0.03}, {Phase::quiet, 0.06}, {Phase::speaking, 0.2}, {Phase::failed, 0.03}};
  for (const auto& [phase, level] : fields) {
    check.enter(phase);
    EXPECT_DOUBLE_EQ(check.fieldLevel(), level) << check.phaseName().toStdString();
    EXPECT_TRUE(check.resultTags().isEmpty());
    EXPECT_TRUE(check.advice().isEmpty());
  }
  check.enter(Phase::quiet);
  EXPECT_TRUE(check.listening());
  EXPECT_FALSE(check.heardVoice());
  check.enter(Phase::measured, result(-60.0, 0, std::nullopt, std::nullopt, 0, 0));
  EXPECT_FALSE(check.heardVoice()) << "measured, but nobody spoke: the step stays open";
  check.enter(Phase::measured, result(-60.0, 50, -20.0, -6.0, 3, 0));
  EXPECT_TRUE(check.heardVoice());
  EXPECT_FALSE(check.listening());
  EXPECT_DOUBLE_EQ(check.fieldLevel(), 0.1) << "hum, even in a quiet room";
  // The noise tag with its hum and the voice tag; an echo of 0 adds none.
  EXPECT_EQ(check.resultTags().size(), 2);
  EXPECT_EQ(check.advice(), SoundCheckResults::advice(SoundCheck::Advice::hum));
  check.enter(Phase::measured, result(std::nullopt, 0, -20.0, -6.0, 3, 0));
  EXPECT_DOUBLE_EQ(check.fieldLevel(), 0.03) << "neither hum nor a noise reading";
  check.enter(Phase::measured, result(-39.0, 0, -20.0, -6.0, 3, 0));
  EXPECT_DOUBLE_EQ(check.fieldLevel(), 0.1) << "a noisy room";
  const int phaseChanges = int(phases.size());
  check.enter(Phase::measured, result(-39.0, 0, -20.0, -6.0, 3, 0));
  EXPECT_EQ(phases.size(), phaseChanges) << "an equal result announces nothing";
  // A result is handed over on purpose with a phase that can't carry one, to show that the model
  // drops it.
  check.enter(Phase::ready, result(-39.0, 0, -20.0, -6.0, 3, 0));
  EXPECT_FALSE(check.result()) << "a result goes with measured only";

  // The list holds two microphones, so 5 lies past its end and -1 before its start; position 0 is
  // the one that gets through.
  check.chooseAt(0);
  check.chooseAt(5);
  check.chooseAt(-1);
  EXPECT_EQ(check.chosen, std::vector<std::string>{"usb"}) << "a position outside the list chooses nothing";
}
