// The recorder over the fake capture: notes on disk before the first frame, the insert edit of
// a stopped take, and starts that fail leaving nothing behind.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "RecordingSupport.hpp"
#include "StudioAudio/recording/Recorder.hpp"
#include "StudioAudio/recording/Recovery.hpp"

namespace {

using namespace StudioTest;
using namespace VezuveVor;
using AudioCore::AudioError;
using StudioAudio::Recorder;
using StudioAudio::RecordingError;

// Checks the fake capture's count every 5 ms and gives up after ten seconds. It reports no
// timeout, so a capture that stalls shows up in the caller's own checks of the take's length.
void waitFor(const Recorder& recorder, std::int64_t frames) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (recorder.fakeProduced() < frames && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST(Recorder, TwoInputsRecordOneTakeEachPlacedByOneInsert) {
  Studio studio;
  const EntityID t1 = studio.episode.tracks[0].id, t2 = studio.episode.tracks[1].id;
  // The last argument is the number of inputs, and start wants one track for each of them.
  auto recorder = Recorder::fake(studio.package, 512, 2);
  EXPECT_EQ(recorder.stop().error(), AudioError::state) << "no take yet";
  auto notes = recorder.start({t1, t2}, 96000, std::nullopt);
  ASSERT_TRUE(notes.has_value()) << notes.error().description();
  ASSERT_EQ(notes->size(), 2u);
  for (const auto& n : *notes) {
    EXPECT_EQ(n.source.id.value.substr(0, 2), "s_");
    EXPECT_EQ(n.take.id.value.substr(0, 2), "k_");
    EXPECT_EQ(n.source.file, "takes/" + n.source.id.value + ".caf");
    EXPECT_EQ(n.take.start, 96000);
    EXPECT_TRUE(fs::exists(*studio.package.recordingNote(n.source.id))) << "written before the first frame";
  }
  // A start during a take is refused as a wrong state, and the running take must go on unharmed:
  // the wait and the stop below work on it.
  EXPECT_EQ(recorder.start({t1, t2}, 0, std::nullopt).error(), RecordingError::fromAudio(AudioError::state));
  waitFor(recorder, 24000);
  auto stopped = recorder.stop();
  ASSERT_TRUE(stopped.has_value());
  EXPECT_FALSE(stopped->lost);
  // The sources come back in the order of the tracks given to start, which the pairing by index
  // below relies on.
  EXPECT_EQ(stopped->sources, (std::vector<EntityID>{(*notes)[0].source.id, (*notes)[1].source.id}));
  ASSERT_TRUE(stopped->edit.has_value());
  const auto& insert = std::get<Edit::Insert>(stopped->edit->value);
  ASSERT_EQ(insert.sources.size(), 2u);
  ASSERT_EQ(insert.takes.size(), 2u);
  const std::int64_t frames = insert.sources[0].frames;
  // The take may end up to 1024 frames, twice the 512 given to fake, short of the count waited
  // for: 22976 frames are enough here.
  EXPECT_GE(frames, 24000 - 1024);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(insert.sources[i].frames, frames) << "every input of a take has the same length";
    EXPECT_EQ(insert.takes[i].track, i == 0 ? t1 : t2);
    EXPECT_EQ(insert.takes[i].start, 96000);
    EXPECT_EQ(insert.takes[i].from, 0);
    EXPECT_EQ(insert.takes[i].to, frames);
    // Input i is compared with the fake signal of source i, and the count stops at the first frame
    // that differs, so a dropped or repeated block would make it fall short.
    EXPECT_EQ(fakeFrames(studio.package.url / insert.sources[i].file, i), frames) << "sample for sample";
    EXPECT_TRUE(fs::exists(studio.package.url / insert.sources[i].peaksFile()));
    EXPECT_TRUE(fs::exists(*studio.package.recordingNote(insert.sources[i].id))) << "kept for the caller";
  }
  // Stopping hands the edit over without placing it; here the episode from before the take accepts
  // it.
  EXPECT_TRUE(studio.episode.applying(*stopped->edit).has_value());
  EXPECT_EQ(recorder.stop().error(), AudioError::state);
}

TEST(Recorder, AFailedStartLeavesNoNoteAndTheRecorderIdle) {
  Studio studio;
  // One track named three times is accepted, as the successful start at the end shows.
  std::vector<EntityID> tracks(3, studio.episode.tracks[0].id);
  auto recorder = Recorder::fake(studio.package, 512, 3);
  // One track for three inputs is a wrong argument, found before any capture.
  EXPECT_EQ(recorder.start({tracks[0]}, 0, std::nullopt).error(), RecordingError::fromAudio(AudioError::argument));
  // The second of three note writes fails (counting the files made, not the folder flushes).
  int opened = 0;
  auto calls = FileCalls::system();
  recorder.calls = calls;
  recorder.calls.open = [&](int dir, const char* name, int flags, mode_t mode) {
    // The first file is made and the second fails as on a full disk. The count then moves past 2,
    // so later calls reach the system again.
    if ((flags & O_CREAT) != 0 && ++opened == 2) {
      errno = ENOSPC;
      return -1;
    }
    return calls.open(dir, name, flags, mode);
  };
  const auto failed = recorder.start(tracks, 0, std::nullopt);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind, RecordingError::Kind::document);
  EXPECT_TRUE(recorder.notes().empty());
  // The note written before the failure has to be taken back too, or recovery would later find a
  // note without a take.
  EXPECT_TRUE(studio.package.recordingNotes().empty());
  EXPECT_FALSE(fs::exists(studio.package.takes())) << "the capture never started";
  // The capture refuses to start: a take file is in the way of a directory.
  recorder.calls = calls;
  // A plain file now has the name of the takes folder, so the folder cannot be made. The error is
  // of the audio kind, where the failed note gave the document kind.
  writeText(studio.package.takes(), "not a folder");
  const auto refused = recorder.start(tracks, 0, std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, RecordingError::Kind::audio);
  EXPECT_TRUE(studio.package.recordingNotes().empty());
  fs::remove(studio.package.takes());
  fs::create_directories(studio.package.takes());
  fs::create_directories(studio.package.peaks());
  ASSERT_TRUE(recorder.start(tracks, 0, std::nullopt).has_value()) << "idle again";
  // There is a note for each input, even though all three share a track.
  EXPECT_EQ(studio.package.recordingNotes().size(), 3u);
  EXPECT_TRUE(recorder.stop().has_value());
}

}  // namespace
