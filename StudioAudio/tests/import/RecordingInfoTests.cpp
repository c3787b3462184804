/*
 * Reads length, sample rate and recording application from generated files through
 * RecordingInfo::read, and tests the matching of application names alone through originIn. The
 * files are made by shell commands, so sox, ffmpeg and /usr/bin/python3 with mutagen must be
 * installed. A file without an audio track gives an empty result, while audio with no recognised
 * application gives a result with an empty origin.
 */
#include <gtest/gtest.h>

#include "StudioAudio/import/RecordingInfo.hpp"
#include "../StudioTestSupport.hpp"

using StudioAudio::RecordingInfo;
using namespace StudioTest;

namespace {

struct MadeFile {
  const char* name;
  const char* command;  // makes %s (the file)
  double seconds;
  double rate;
  std::optional<std::string> origin;
};

TEST(RecordingInfo, ReadsLengthRateAndTheRecordingApplication) {
  TempDir dir;
  const MadeFile cases[] = {
      {"plain.wav", "sox -n -r 44100 -c 1 %s synth 1.5 sine 440", 1.5, 44100, std::nullopt},
      {"zoom.m4a",
       "ffmpeg -v quiet -f lavfi -i sine=r=48000:d=2 -c:a aac %1$s && /usr/bin/python3 -c "
       "\"import sys; from mutagen.mp4 import MP4; f = MP4(sys.argv[1]); f['\\xa9too'] = 'ZOOM H6 recorder'; "
       "f.save()\" %1$s",
       2.0, 48000, "Zoom"},
      {"movie.mp4",
       "ffmpeg -v quiet -f lavfi -i color=s=64x48:d=1 -f lavfi -i sine=r=32000:d=1 -shortest -c:v mpeg4 "
       "-c:a aac %s",
       1.0, 32000, std::nullopt},
      {"riverside.mp3",
       "ffmpeg -v quiet -f lavfi -i sine=r=48000:d=1 -c:a libmp3lame -metadata encoded_by='Riverside.fm' %s", 1.0,
       48000, "Riverside"},
      {"lavf.mp3", "ffmpeg -v quiet -f lavfi -i sine=r=48000:d=1 -c:a libmp3lame %s", 1.0, 48000, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.path / c.name;
    char command[1024];
    // The zoom.m4a command needs the path twice and so uses %1$s, a POSIX numbered argument; one
    // format may not mix it with plain %s.
    std::snprintf(command, sizeof command, c.command, quoted(file).c_str());
    ASSERT_EQ(std::system(command), 0);
    auto info = RecordingInfo::read(file);
    ASSERT_TRUE(info.has_value());
    // Encoders may pad the audio, so the length has a tolerance, while the rate must be exact.
    EXPECT_NEAR(info->seconds, c.seconds, 0.1);
    EXPECT_EQ(info->rate, c.rate);
    EXPECT_EQ(info->origin, c.origin);
  }
}

TEST(RecordingInfo, FilesWithoutAudioGiveNothing) {
  TempDir dir;
  std::ofstream(dir.path / "notes.txt") << "not audio at all";
  ASSERT_EQ(
      std::system(
          ("ffmpeg -v quiet -f lavfi -i color=s=64x48:d=1 -c:v mpeg4 " + quoted(dir.path / "silent.mp4")).c_str()),
      0);
  EXPECT_FALSE(RecordingInfo::read(dir.path / "notes.txt"));
  EXPECT_FALSE(RecordingInfo::read(dir.path / "silent.mp4"));
  EXPECT_FALSE(RecordingInfo::read(dir.path / "missing.wav"));
}

TEST(RecordingInfo, OriginTakesTheFirstMatchingTextAndTheFirstRowWithinIt) {
  struct Case {
    std::vector<std::string> texts;
    std::optional<std::string> origin;
  };
  // The order of the texts decides first: Audacity and GarageBand each win when their text comes
  // earlier. Within one text the earlier row of names wins, as Voice Memos does over Zoom.
  // Capitals as in ZOOM still match, and Lavf, which ffmpeg writes itself, names no recording
  // application.
  const Case cases[] = {
      {{"Lavf59.27.100"}, std::nullopt},
      {{"ZOOM F3"}, "Zoom"},
      {{"made with VoiceMemos on a zoom call"}, "Voice Memos"},
      {{"Lavf", "Audacity 3.2", "GarageBand 10"}, "Audacity"},
      {{"GarageBand 10", "Audacity 3.2"}, "GarageBand"},
      {{"Adobe Audition CC"}, "Audition"},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordingInfo::originIn(c.texts), c.origin);
}

}  // namespace
