// The sound-check reading of a recording made with sox and espeak-ng: room tone with mains hum,
// then speech; and the spans that are missing, silent or on a second channel.
#include <gtest/gtest.h>

#include <cmath>

#include "../StudioTestSupport.hpp"
#include "AudioCore/Decoder.hpp"
#include "StudioAudio/recording/SoundCheckReading.hpp"

namespace {

using namespace StudioTest;
using StudioAudio::readSoundCheck;
using StudioAudio::SoundCheckError;

// Frame positions at 48 kHz: room tone is read from 24000 (0.5 s) up to quiet, and the voice from
// quiet onwards.
constexpr std::int64_t settle = 24000;
constexpr std::int64_t quiet = 144000;  // three seconds of room

// Three seconds of a quiet room with 50 Hz hum, then a spoken sentence, mono 48 kHz.
struct Check {
  // Members are initialised in the order they are declared, so dir must stay before file, whose
  // initialiser reads dir.path.
  TempDir dir;
  fs::path file = dir.path / "check.wav";
  bool made = false;
  Check() {
    int status = 0;
    const std::string d = quoted(dir.path);
    // The steps are joined by &&, so a missing tool or a failed step leaves a status other than
    // zero. The speech is converted to mono 48 kHz float before the last step because sox joins
    // files only when rate and channels agree. The room is exactly 3 s long, which puts the start
    // of the speech file at frame 144000, the value of quiet.
    run("sox -n -r 48000 -c 1 -b 32 -e floating-point " + d +
            "/noise.wav synth 3 whitenoise vol 0.003 2>&1 && "
            "sox -n -r 48000 -c 1 -b 32 -e floating-point " +
            d +
            "/hum.wav synth 3 sine 50 vol 0.01 2>&1 && "
            "sox -m " +
            d + "/noise.wav " + d + "/hum.wav " + d +
            "/room.wav 2>&1 && "
            "espeak-ng -w " +
            d +
            "/said.wav 'Testing one two three, this is my microphone check for the show.' && "
            "sox " +
            d + "/said.wav -r 48000 -c 1 -b 32 -e floating-point " + d +
            "/speech.wav 2>&1 && "
            "sox " +
            d + "/room.wav " + d + "/speech.wav " + quoted(file) + " 2>&1",
        &status);
    made = status == 0 && fs::exists(file);
  }
};

TEST(SoundCheckReading, ReadsNoiseHumAndVoiceOfARecordedCheck) {
  Check check;
  if (!check.made) GTEST_SKIP() << "sox or espeak-ng is missing";
  const auto reading = readSoundCheck(check.file, settle, quiet, "mic-1", "Desk mic");
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->mic, "mic-1");
  EXPECT_EQ(reading->micName, "Desk mic");
  ASSERT_TRUE(reading->noise.has_value());
  EXPECT_GT(*reading->noise, -75.0);
  EXPECT_LT(*reading->noise, -35.0);
  EXPECT_EQ(reading->hum, 50);
  ASSERT_TRUE(reading->voice.has_value());
  EXPECT_GT(*reading->voice, -40.0);
  EXPECT_LT(*reading->voice, -5.0);
  ASSERT_TRUE(reading->peak.has_value());
  EXPECT_LE(*reading->peak, 0.0);
  EXPECT_GT(reading->spoken, 1.0);
}

TEST(SoundCheckReading, SpansThatAreMissingSilentOrOnAnotherChannel) {
  TempDir dir;
  // Room tone with hum, then a voice-like tone burst or digital silence.
  auto mono = [](bool silentVoice) {
    std::vector<float> out;
    // 240000 frames are five seconds: three of room tone, then two of voice or silence.
    for (std::int64_t i = 0; i < 240000; ++i) {
      const double t = static_cast<double>(i) / 48000.0;
      double v = 0.01 * std::sin(2 * M_PI * 50 * t);
      // From frame 144000 the hum is replaced, not added to, so the silent variant holds exact
      // zeros there. The voiced variant swings between 0.2 and 1.0 of its 0.3 amplitude three
      // times a second.
      if (i >= quiet)
        v = silentVoice ? 0.0 : 0.3 * std::sin(2 * M_PI * 220 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 3 * t));
      out.push_back(static_cast<float>(v));
    }
    return out;
  };
  const auto voiced = mono(false);
  writeWav(dir.path / "voiced.wav", voiced, 1);
  writeWav(dir.path / "silent.wav", mono(true), 1);
  std::vector<float> stereo;
  // Interleaves the two channels: frame i has its left sample at 2i and its right one at 2i + 1.
  // The right channel reaches 0.5 against at most 0.3 on the left, so mixing it in would change
  // the reading compared below.
  for (std::size_t i = 0; i < voiced.size(); ++i) {
    stereo.push_back(voiced[i]);
    stereo.push_back(static_cast<float>(0.5 * std::sin(static_cast<double>(i) * 1.7)));  // loud, only on the right
  }
  writeWav(dir.path / "stereo.wav", stereo, 2);

  const auto plain = readSoundCheck(dir.path / "voiced.wav", settle, quiet, "m", "M");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->hum, 50);
  EXPECT_TRUE(plain->voice.has_value());
  EXPECT_EQ(readSoundCheck(dir.path / "stereo.wav", settle, quiet, "m", "M"), plain) << "the first channel only";

  // Settling until frame 145000 goes past quiet at 144000, so no room span is left: noise is
  // absent and hum is 0, yet the reading itself succeeds.
  const auto late = readSoundCheck(dir.path / "voiced.wav", quiet + 1000, quiet, "m", "M");
  ASSERT_TRUE(late.has_value());
  EXPECT_FALSE(late->noise.has_value()) << "no room tone";
  EXPECT_EQ(late->hum, 0);
  EXPECT_EQ(late->voice, plain->voice) << "the voice still starts at quiet";

  // The voice span exists here but holds only zeros, which gives no level and no peak rather than
  // a very low number.
  const auto silent = readSoundCheck(dir.path / "silent.wav", settle, quiet, "m", "M");
  ASSERT_TRUE(silent.has_value());
  EXPECT_FALSE(silent->voice.has_value());
  EXPECT_FALSE(silent->peak.has_value());
  EXPECT_EQ(silent->spoken, 0.0);
  EXPECT_TRUE(silent->noise.has_value());

  EXPECT_EQ(readSoundCheck(dir.path / "none.wav", settle, quiet, "m", "M").error(),
            (SoundCheckError{SoundCheckError::Kind::audio, AudioCore::AudioError::io}));
  // The stop is requested before the call and the file is readable, so the outcome does not depend
  // on timing.
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(readSoundCheck(dir.path / "voiced.wav", settle, quiet, "m", "M", stop.get_token()).error().kind,
            SoundCheckError::Kind::cancelled);
}

}  // namespace
