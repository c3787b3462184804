/*
 * Records takes through the capture C interface from a fake input and checks the files, and drives
 * the input side by hand with chosen clock values. The fake input runs on its own while a test
 * watches, so tests poll the state with a time limit instead of assuming when a phase begins or
 * ends. A take goes from start through recording and stopping back to idle, and its final status
 * and frame count are read only then. The fake signal is a known function of source and frame, so
 * recorded audio can be compared exactly. The last tests use no fake input: they call
 * capture_frames cycle by cycle and look into the ring and the counters it feeds.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "takes/CafInfo.hpp"
#include "capture/CaptureCore.hpp"
#include "cv_fakes.h"
#include "cv_capture.h"
#include "capture/CaptureInput.hpp"
#include "cv_caf.h"
#include "cv_peaks.h"

namespace {

using cvtest::TempDir;

using cvtest::eventually;

cv_capture_state state_of(const cv_capture* c) {
  cv_capture_state s{};
  cv_capture_read_state(c, &s);
  return s;
}

// Reads the audio behind the 68-byte header. A missing or shorter file gives an empty vector, so a
// caller's size check fails before any sample is read.
std::vector<float> samples_of(const std::string& path) {
  const auto b = cvtest::bytes(path);
  if (b.size() < 68) return {};
  std::vector<float> s((b.size() - 68) / 4);
  std::memcpy(s.data(), b.data() + 68, s.size() * 4);
  return s;
}

// Lets a test leave early on a failed ASSERT and still end its capture. Tests declare the
// temporary directory before the capture, so the capture is gone before its directory is.
struct CaptureDeleter {
  void operator()(cv_capture* c) const { cv_capture_destroy(c); }
};
using CapturePtr = std::unique_ptr<cv_capture, CaptureDeleter>;

TEST(FakeSignal, IsTheDocumentedSequence) {
  EXPECT_FLOAT_EQ(cv_fake_signal(0), -0.3f);
  EXPECT_FLOAT_EQ(cv_fake_signal(1), static_cast<float>(7919.0 / 32768.0 - 0.3));
  // A source is the same sequence started 4,801 frames later than the one before: 9,602 is 2 ×
  // 4,801. Without that shift, swapped sources would look right.
  EXPECT_FLOAT_EQ(cv_fake_source_signal(2, 5), static_cast<float>(((5 + 9602) * 7919 % 20011) / 32768.0 - 0.3));
  EXPECT_FLOAT_EQ(cv_fake_source_signal(1, 0), cv_fake_signal(4801));
}

TEST(FakeCapture, CreationChecksItsArguments) {
  struct Case {
    std::uint32_t cycle, sources;
    cv_status status;
  };
  for (auto c :
       {Case{512, 0, CV_ERR_ARGUMENT}, Case{512, 9, CV_ERR_ARGUMENT}, Case{4, 1, CV_OK}, Case{512, 8, CV_OK}}) {
    // 99 is none of the expected results, so the call must have set the status itself.
    cv_status status = 99;
    CapturePtr capture(cv_capture_create_fake(c.cycle, c.sources, &status));
    EXPECT_EQ(status, c.status) << c.sources;
    EXPECT_EQ(capture != nullptr, c.status == CV_OK);
    if (capture) {
      // A cycle below 16 frames is raised and not refused: the case with 4 runs with 16.
      EXPECT_EQ(capture->fake_cycle, std::max<std::uint32_t>(16, c.cycle));
    }
  }
  // Nine entries, so the array is long enough for the refused count of nine too.
  const std::uint32_t channels[9] = {};
  cv_status status = 0;
  EXPECT_EQ(cv_capture_create(nullptr, channels, 0, &status), nullptr);
  EXPECT_EQ(status, CV_ERR_ARGUMENT);
  EXPECT_EQ(cv_capture_create(nullptr, channels, 9, &status), nullptr);
  EXPECT_EQ(status, CV_ERR_ARGUMENT);
}

TEST(FakeCapture, TakeHoldsTheTestSignalOfEverySource) {
  TempDir dir;
  CapturePtr c(cv_capture_create_fake(512, 3, nullptr));
  const std::string a0 = dir / "s0.caf", a1 = dir / "s1.caf", a2 = dir / "s2.caf";
  const std::string p0 = dir / "s0.peaks", p2 = dir / "s2.peaks";
  const char* audio[] = {a0.c_str(), a1.c_str(), a2.c_str()};
  const char* peaks[] = {p0.c_str(), "", p2.c_str()};
  EXPECT_EQ(cv_capture_stop(c.get()), CV_ERR_STATE);
  ASSERT_EQ(cv_capture_start(c.get(), audio, peaks), CV_OK);
  EXPECT_EQ(cv_capture_start(c.get(), audio, peaks), CV_ERR_STATE);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_RECORDING; }));
  // Waits for several level windows of 2,400 frames, so that the levels read next come from real
  // signal.
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).frames >= 9600; }));
  auto s = state_of(c.get());
  EXPECT_EQ(s.sources, 3u);
  // The signal runs from −0.3 to 20,010 / 32,768 − 0.3, about 0.311, and the level is its peak.
  EXPECT_GT(s.levels[0], 0.29f);
  EXPECT_LT(s.levels[0], 0.32f);
  EXPECT_EQ(s.levels[3], 0.0f);
  ASSERT_EQ(cv_capture_stop(c.get()), CV_OK);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_IDLE; }));
  s = state_of(c.get());
  EXPECT_EQ(s.status, CV_OK);
  EXPECT_EQ(s.dropped, 0);
  EXPECT_EQ(s.write_errors, 0);
  EXPECT_EQ(s.levels[0], 0.0f) << "the end of a take stops the input";
  // No frame may be lost at the stop: all that the input produced is in the take, and only whole
  // cycles of 512.
  EXPECT_EQ(s.frames, cv_capture_fake_produced(c.get()));
  EXPECT_EQ(s.frames % 512, 0);
  for (std::uint32_t k = 0; k < 3; ++k) {
    const auto samples = samples_of(audio[k]);
    ASSERT_EQ(static_cast<std::int64_t>(samples.size()), s.frames) << k;
    for (std::size_t j = 0; j < samples.size(); ++j)
      ASSERT_EQ(samples[j], cv_fake_source_signal(k, static_cast<std::int64_t>(j))) << "source " << k << " frame " << j;
    std::int64_t frames = 0;
    // The take is already finished, so recovery serves here as an independent reader of its
    // length.
    ASSERT_EQ(cv_take_recover(audio[k], nullptr, &frames), CV_OK);
    EXPECT_EQ(frames, s.frames) << "the take was finished with its exact size";
  }
  // One 4-byte entry per begun block of 256 frames, rounded up: 9,728 frames give 38 entries and a
  // file of 168 bytes.
  EXPECT_EQ(cvtest::file_size(p0), 16 + 4 * ((s.frames + 255) / 256));
  EXPECT_EQ(cvtest::file_size(dir / "s1.peaks"), -1);
  EXPECT_EQ(cvtest::file_size(p2), 16 + 4 * ((s.frames + 255) / 256));
}

TEST(FakeCapture, StartFailuresLeaveNoFiles) {
  TempDir dir;
  CapturePtr c(cv_capture_create_fake(512, 2, nullptr));
  const std::string ok = dir / "a.caf";
  const std::string bad = dir / "missing/b.caf";
  const char* audio[] = {ok.c_str(), bad.c_str()};
  EXPECT_EQ(cv_capture_start(c.get(), nullptr, nullptr), CV_ERR_ARGUMENT);
  // A missing path among the sources is refused at once, unlike a path that cannot be opened.
  const char* holes[] = {ok.c_str(), nullptr};
  EXPECT_EQ(cv_capture_start(c.get(), holes, nullptr), CV_ERR_ARGUMENT);
  // Start reports CV_OK although the second file cannot be made. Files are opened after it
  // returns, so that failure shows only in the status once the capture is idle again.
  ASSERT_EQ(cv_capture_start(c.get(), audio, nullptr), CV_OK);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_IDLE; }));
  EXPECT_EQ(state_of(c.get()).status, CV_ERR_IO);
  EXPECT_EQ(cvtest::file_size(ok), -1) << "files made for other sources are deleted";
}

// Another program moves the input to 44.1 kHz in the middle of a take: the take goes on,
// converted from the new rate, and says where the change begins.
TEST(FakeCapture, RateChangeIsFollowedAndMarked) {
  TempDir dir;
  CapturePtr c(cv_capture_create_fake(256, 2, nullptr));
  const std::string a0 = dir / "r0.caf", a1 = dir / "r1.caf";
  const char* audio[] = {a0.c_str(), a1.c_str()};
  ASSERT_EQ(cv_capture_start(c.get(), audio, nullptr), CV_OK);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).frames >= 4800; }));
  cv_capture_fake_set_rate(c.get(), 44'100);
  // Negative until the fake input has really switched; setting the rate is only a request, taken
  // up at a later cycle.
  ASSERT_TRUE(eventually([&] { return cv_capture_fake_rate_changed_at(c.get()) >= 0; }));
  const std::int64_t changedAt = cv_capture_fake_rate_changed_at(c.get());
  // Half a second at the new rate, then another change back.
  ASSERT_TRUE(eventually([&] { return cv_capture_fake_produced(c.get()) >= changedAt + 22'050; }));
  auto s = state_of(c.get());
  EXPECT_EQ(s.phase, CV_CAPTURE_RECORDING) << "the take goes on";
  EXPECT_EQ(s.changes, 1u);
  // Positions in the take count 48 kHz frames. Up to the first change, input and output frames are
  // the same, so the two numbers must agree exactly.
  EXPECT_EQ(s.changed_at[0], changedAt) << "the first stretch was 48 kHz, frame for frame";
  cv_capture_fake_set_rate(c.get(), 48'000);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).changes == 2; }));
  ASSERT_EQ(cv_capture_stop(c.get()), CV_OK);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_IDLE; }));
  s = state_of(c.get());
  EXPECT_EQ(s.status, CV_OK);
  EXPECT_EQ(s.write_errors, 0);
  ASSERT_EQ(s.changes, 2u);
  const std::int64_t produced = cv_capture_fake_produced(c.get());
  ASSERT_GT(s.changed_at[1], changedAt);
  // The 44.1 kHz stretch comes out at 48 kHz: its input frames times 48,000 / 44,100.
  const std::int64_t slow = s.changed_at[1] - changedAt;
  // At least 22,050 frames came in at 44.1 kHz, which is half a second or 24,000 frames in the
  // take; 600 are allowed as slack.
  EXPECT_GT(slow, 22'050 * 48'000 / 44'100 - 600);
  for (std::uint32_t k = 0; k < 2; ++k) {
    const auto samples = samples_of(audio[k]);
    ASSERT_EQ(static_cast<std::int64_t>(samples.size()), s.frames) << k;
    // Sample-exact comparison is possible only before the change. After it the signal has gone
    // through the rate converter, and only the total length is checked.
    for (std::int64_t j = 0; j < changedAt; ++j)
      ASSERT_EQ(samples[static_cast<std::size_t>(j)], cv_fake_source_signal(k, j)) << "source " << k << " frame " << j;
    std::int64_t frames = 0;
    EXPECT_EQ(cv_take_recover(audio[k], nullptr, &frames), CV_OK);
    EXPECT_EQ(frames, s.frames);
  }
  // Every frame the input gave is in the file: the 48 kHz stretches as they are, the other converted.
  const double inputAtTheSlowRate = static_cast<double>(slow) * 44'100 / 48'000;
  const double expected = static_cast<double>(produced) - inputAtTheSlowRate + static_cast<double>(slow);
  EXPECT_NEAR(static_cast<double>(s.frames), expected, 64.0);
}

// A stream that restarts takes the server a cycle or two to settle in: the input changes twice,
// a cycle apart. The take follows both and marks one change, where the first began.
TEST(FakeCapture, ChangesACycleApartAreOneMark) {
  struct Restart {
    cv_capture* capture = nullptr;
    // Atomic because the feed changes it while the test's own thread polls it.
    std::atomic<int> step{0};
  };
  // Captures nothing, so it converts to the plain function pointer the fake input takes; its state
  // comes in through the context.
  static const auto feed = [](void* context, float* out, std::uint32_t frames, std::uint32_t sources, std::int64_t at) {
    auto* restart = static_cast<Restart*>(context);
    for (std::uint32_t j = 0; j < frames; ++j)
      for (std::uint32_t k = 0; k < sources; ++k) out[std::size_t{j} * sources + k] = cv_fake_source_signal(k, at + j);
    // Read on the next cycle: 44.1 kHz for one cycle, then 48 kHz again.
    if (at >= 9'600 && restart->step == 0) {
      cv_capture_fake_set_rate(restart->capture, 44'100);
      restart->step = 1;
    } else if (restart->step == 1) {
      cv_capture_fake_set_rate(restart->capture, 48'000);
      restart->step = 2;
    }
  };
  TempDir dir;
  CapturePtr c(cv_capture_create_fake(256, 1, nullptr));
  Restart restart{c.get()};
  cv_capture_fake_feed(c.get(), feed, &restart);
  const std::string a0 = dir / "r0.caf";
  const char* audio[] = {a0.c_str()};
  ASSERT_EQ(cv_capture_start(c.get(), audio, nullptr), CV_OK);
  // Waits far beyond both changes, so a wrongly added second mark would have shown up by now.
  ASSERT_TRUE(eventually([&] { return restart.step == 2 && state_of(c.get()).frames >= 48'000; }));
  ASSERT_EQ(cv_capture_stop(c.get()), CV_OK);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_IDLE; }));
  const auto s = state_of(c.get());
  EXPECT_EQ(s.status, CV_OK);
  ASSERT_EQ(s.changes, 1u);
  EXPECT_EQ(s.changed_at[0], cv_capture_fake_rate_changed_at(c.get()));
  // Locals are destroyed in reverse order, `restart` before the capture, so the feed that points
  // to it is taken out first.
  cv_capture_fake_feed(c.get(), nullptr, nullptr);
}

TEST(FakeCapture, HeldStopWaitsForItsRelease) {
  TempDir dir;
  CapturePtr c(cv_capture_create_fake(512, 1, nullptr));
  const std::string a = dir / "h.caf";
  const char* audio[] = {a.c_str()};
  ASSERT_EQ(cv_capture_start(c.get(), audio, nullptr), CV_OK);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_RECORDING; }));
  cv_capture_fake_lose_device(c.get());
  EXPECT_TRUE(state_of(c.get()).device_lost);
  EXPECT_EQ(state_of(c.get()).phase, CV_CAPTURE_RECORDING) << "a lost device is only reported";
  // The hold must be in place before the stop is asked for, or the stop could complete at once.
  cv_capture_fake_hold_stop(c.get());
  ASSERT_EQ(cv_capture_stop(c.get()), CV_OK);
  // Long enough for an unheld stop to finish; the phase must still be STOPPING afterwards.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(state_of(c.get()).phase, CV_CAPTURE_STOPPING);
  cv_capture_fake_release_stops();
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_IDLE; }));
  EXPECT_EQ(state_of(c.get()).status, CV_OK);

  // A stop that is never released gives up after its limit and reports the device.
  c->stop_wait_limit_ms = 50;
  ASSERT_EQ(cv_capture_start(c.get(), audio, nullptr), CV_OK);  // the file exists: the start fails
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_IDLE; }));
  EXPECT_EQ(state_of(c.get()).status, CV_ERR_IO);
  const std::string b = dir / "h2.caf";
  const char* audio2[] = {b.c_str()};
  // The same capture starts again after a failed start, so neither the error nor the earlier held
  // stop may linger.
  ASSERT_EQ(cv_capture_start(c.get(), audio2, nullptr), CV_OK);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_RECORDING; }));
  cv_capture_fake_hold_stop(c.get());
  ASSERT_EQ(cv_capture_stop(c.get()), CV_OK);
  ASSERT_TRUE(eventually([&] { return state_of(c.get()).phase == CV_CAPTURE_IDLE; }));
  EXPECT_EQ(state_of(c.get()).status, CV_ERR_DEVICE);
  std::int64_t kept = -1;
  EXPECT_EQ(cv_take_recover(b.c_str(), nullptr, &kept), CV_OK);
  // Header plus 4 bytes for each mono frame, with nothing left over.
  EXPECT_EQ(cvtest::file_size(b), 68 + kept * 4) << "the take is still finished";
}

TEST(FakeCapture, DestroyWhileRecordingFinishesTheTake) {
  TempDir dir;
  const std::string a = dir / "d.caf";
  {
    CapturePtr c(cv_capture_create_fake(512, 1, nullptr));
    const char* audio[] = {a.c_str()};
    ASSERT_EQ(cv_capture_start(c.get(), audio, nullptr), CV_OK);
    ASSERT_TRUE(eventually([&] { return state_of(c.get()).frames >= 2048; }));
  }
  std::int64_t frames = 0;
  const auto before = cvtest::bytes(a);
  ASSERT_EQ(cv_take_recover(a.c_str(), nullptr, &frames), CV_OK);
  // Recovery rewrites the size of an unfinished take, so unchanged bytes prove that destroying the
  // capture had finished the file.
  EXPECT_EQ(cvtest::bytes(a), before) << "already finished: nothing to repair";
  EXPECT_GE(frames, 2048);
}

// The input side, cycle by cycle, with made-up sample and host times.
struct InputSide {
  cv_capture c;
  std::vector<float> cycle;
  // Sets by hand what a start would have set: one source, its ring, and a capture that is running.
  InputSide() {
    c.sources = 1;
    c.ring = std::make_unique<cv::Ring>(cv::kCaptureRingFrames, 1);
    c.capturing.store(true);
    c.generation.store(1);
  }
  // `x` is the cycle's sample time in frames and `seconds` its host time, counted from a base of
  // one second in nanoseconds. The result tells whether the cycle was stored.
  bool feed(std::uint32_t n, double x, double seconds, float value = 0.25f) {
    cycle.assign(n, value);
    const float* data[1] = {cycle.data()};
    const std::uint32_t step[1] = {1};
    return cv::capture_frames(&c, data, step, n, x, static_cast<std::uint64_t>(1e9 + seconds * 1e9));
  }
};

TEST(CaptureInput, GapsAreFilledAndClockJumpsMarked) {
  struct Case {
    const char* name;
    double secondX;        // sample time of the second cycle (the first is at 0)
    double secondSeconds;  // its host time
    bool stored;
    std::int64_t written;  // after the second cycle
    bool changed;  // marked as a change of the stream, from the second cycle on
  };
  // What decides is whether the two clocks agree. With 480 frames skipped on both, silence fills
  // the gap: 512 + 480 + 512 = 1,504. When the sample clock alone jumps or runs fast, nothing is
  // filled and a change is marked. A gap of 96,000 frames on both clocks is filled with only
  // 48,000, one second, which makes 49,024.
  const Case cases[] = {
      {"steady", 512, 512 / 48'000.0, true, 1024, false},
      {"480 frames skipped", 992, 992 / 48'000.0, true, 1504, false},
      {"clock 5 % fast", 512 * 1.05, 512 / 48'000.0, true, 1024, true},
      {"another driver ten seconds on", 512 + 480'000, 512 / 48'000.0, true, 1024, true},
      {"gap of two seconds", 512 + 96'000, (512 + 96'000) / 48'000.0, true, 512 + 48'000 + 512, false},
  };
  for (const auto& k : cases) {
    InputSide in;
    EXPECT_TRUE(in.feed(512, 0, 0)) << k.name;
    EXPECT_EQ(in.feed(512, k.secondX, k.secondSeconds), k.stored) << k.name;
    EXPECT_EQ(in.c.ring->write.load(), k.written) << k.name;
    EXPECT_EQ(in.c.changes.load(), k.changed ? 1u : 0u) << k.name;
    if (k.changed) {
      EXPECT_EQ(in.c.stream_changes[0].at, 512) << k.name;
    }
    EXPECT_EQ(in.c.dropped.load(), 0) << k.name;
    if (k.stored) {
      EXPECT_EQ(in.c.accepted.load(), 512) << k.name << ": the newest cycle waits for confirmation";
      // Frame 512 is the first behind the first cycle: silence where a gap was filled, else the
      // second cycle's own value.
      EXPECT_EQ(in.c.ring->frame(512)[0], k.written > 1024 ? 0.0f : 0.25f) << k.name;
    }
  }
}

TEST(CaptureInput, ANewRateSaidByTheInputBeginsAStretch) {
  InputSide in;
  EXPECT_TRUE(in.feed(512, 0, 0));
  // Stored between two cycles, so the second cycle is the first at the new rate and the change
  // lies at frame 512.
  in.c.input_rate.store(44'100);
  EXPECT_TRUE(in.feed(512, 512, 512 / 48'000.0));
  // The second cycle lasted 512 / 44,100 seconds, so by the new rate both clocks agree. Measured
  // against 48 kHz they would look like a jump.
  EXPECT_TRUE(in.feed(512, 1024, 512 / 48'000.0 + 512 / 44'100.0));
  ASSERT_EQ(in.c.changes.load(), 1u) << "the new rate's own clock is no further change";
  EXPECT_EQ(in.c.stream_changes[0].at, 512);
  EXPECT_EQ(in.c.stream_changes[0].rate, 44'100.0);
  EXPECT_EQ(in.c.accepted.load(), 1024) << "the cycle before the change is kept";
}

TEST(CaptureInput, FullRingDropsCyclesAndLevelsRunAlways) {
  InputSide in;
  in.c.capturing.store(false);
  // The level is computed although nothing is being captured, which is why the call returns false.
  // The next 16 frames complete the window of 2,400, and its peak is an absolute value: −0.75
  // gives 0.75.
  EXPECT_FALSE(in.feed(2399, 0, 0, -0.75f));
  EXPECT_EQ(in.c.levels[0].load(), 0.0f) << "2,399 frames are not yet a window";
  EXPECT_FALSE(in.feed(16, 2399, 0.05, 0.1f));
  EXPECT_EQ(in.c.levels[0].load(), 0.75f);
  in.c.capturing.store(true);
  in.c.generation.store(2);
  const double n = 4096;
  double x = 0;
  int stored = 0;
  // Ends on the first refused cycle. 256 cycles of 4,096 frames fill the ring, and `x` stays at
  // the sample time of the cycle that was lost.
  while (in.feed(4096, x, x / 48'000.0)) {
    x += n;
    ++stored;
  }
  EXPECT_EQ(in.c.dropped.load(), 1);
  EXPECT_EQ(stored, 256) << "2^20 frames fill the ring";
  // Frees exactly two cycles of room: one for the silence in place of the lost cycle and one for
  // the cycle fed next.
  in.c.ring->read.store(8192);  // the recorder caught up
  EXPECT_TRUE(in.feed(4096, x + n, (x + n) / 48'000.0));
  EXPECT_EQ(in.c.ring->write.load(), 256 * 4096 + 4096 + 4096) << "the lost cycle comes back as silence";
}

}  // namespace
