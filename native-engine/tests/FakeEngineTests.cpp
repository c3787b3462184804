/*
 * Drives the playback engine by hand, one output cycle at a time, and compares its samples,
 * positions, counters and host times with exact values. Rig opens three known takes and a fake
 * engine on them, and cycle() plays the part of the audio device on the test's thread. The mixer
 * works on its own thread, so tests wait with soon() before they check what it publishes. A change
 * is submitted, published by the mixer and then taken by later cycles. The last test tries the
 * real engine without an audio server.
 */
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "takes/CafWriter.hpp"
#include "core/HostClock.hpp"
#include "cv_output.h"
#include "cv_fakes.h"
#include "output/EngineCore.hpp"

namespace {

using cvtest::TempDir;

constexpr std::uint32_t kOnes = 0;      // mono, every sample 1
constexpr std::uint32_t kHalves = 1;    // mono, every sample 0.5
constexpr std::uint32_t kCounting = 2;  // mono, sample k is k / 65536

// Waits (bounded) for the mixer thread; the engine's own work is what is checked.
bool soon(const std::function<bool()>& done) {
  // The condition is tried at least once and may itself play cycles, so a waiting test can move
  // the engine forward. After 5 seconds the result is false and the caller's assertion fails
  // instead of hanging.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

struct Rig {
  // Declared first so that it is destroyed last, after the destructor has let go of the engine and
  // the sources that use its files.
  TempDir dir;
  cv_sources* sources = cv_sources_create();
  cv_engine* engine = nullptr;
  std::uint64_t host = 1'000'000;
  std::vector<float> out;

  Rig() {
    take("ones.caf", kOnes, [](std::size_t) { return 1.0f; });
    take("halves.caf", kHalves, [](std::size_t) { return 0.5f; });
    take("count.caf", kCounting, [](std::size_t i) { return static_cast<float>(i) / 65536.0f; });
    engine = cv_engine_create_fake(sources);
  }
  ~Rig() {
    // The engine was created on these sources and goes first, so its mixer cannot reach for them
    // after they are gone.
    cv_engine_destroy(engine);
    cv_sources_destroy(sources);
  }
  template <class F>
  void take(const std::string& name, std::uint32_t slot, F value) {
    cv::CafWriter w;
    const auto path = dir / name;
    w.open(path.c_str(), nullptr, 1);
    // Longer than the longest arrangement submitted here, 190,000 frames, so a segment does not
    // run out of source.
    std::vector<float> s(200'000);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = value(i);
    w.append(s.data(), static_cast<std::uint32_t>(s.size()));
    w.finish(false);
    // A fatal GoogleTest assertion would just leave this function and let the constructor go on,
    // so the process is stopped instead.
    if (cv_sources_open(sources, slot, path.c_str()) != CV_OK) std::abort();
  }
  // One cycle; the host clock advances by the cycle's duration.
  const std::vector<float>& cycle(std::uint32_t frames) {
    // No test expects -7, so a sample the engine leaves unwritten is noticed. The returned
    // reference is to this same buffer, so a result has to be checked before the next cycle
    // overwrites it.
    out.assign(std::size_t{frames} * 2, -7.0f);
    cv_engine_fake_cycle(engine, out.data(), frames, host);
    // Nanoseconds, rounded down for each cycle: 16 frames give 333,333. Tests that predict host
    // times have to round the same way.
    host += static_cast<std::uint64_t>(frames) * 1'000'000'000ULL / 48'000;
    return out;
  }
  // Reading is not neutral: it takes the peaks, so the next read starts from 0 again, and it
  // re-arms the wake callback.
  cv_engine_state state() {
    cv_engine_state s{};
    cv_engine_read_state(engine, &s);
    return s;
  }
  // Submits and, while nothing sounds, lets the next cycles take the change.
  void submit(std::vector<cv_segment> segments, std::int64_t length) {
    // Taken before the submit, so that the wait below sees this change and not an earlier one. The
    // change is then published but not yet heard.
    const std::uint64_t seq = engine->change_seq.load();
    const cv_arrangement a{segments.data(), static_cast<std::uint32_t>(segments.size()), nullptr, 0, length};
    cv_engine_submit(engine, &a);
    ASSERT_TRUE(soon([&] { return engine->change_seq.load() > seq; }));
  }
  void settle_paused() {
    ASSERT_TRUE(soon([&] {
      // A cycle of no frames lets the output side take the change while neither the position nor
      // the host clock moves.
      cycle(0);
      return engine->change_ack.load() == engine->change_seq.load() && state().ready;
    }));
  }
};

cv_segment seg(std::uint32_t source, std::int64_t start, std::int64_t length, float gain = 1.0f) {
  cv_segment s{};
  s.source = source;
  s.start = start;
  s.length = length;
  s.gain = gain;
  return s;
}

TEST(FakeEngine, EmptyEnginePlaysSilenceAndPausesAtOnce) {
  Rig rig;
  ASSERT_TRUE(soon([&] { return rig.state().ready; }));
  cv_engine_play(rig.engine);
  // Bit 0 says playing and the bits above it count the requests: one play gives 1 * 2 + 1 = 3. The
  // pause made at the end counts as well, hence 2 * 2 + 0 = 4 below.
  EXPECT_EQ(rig.engine->play_word.load(), 3u);
  const auto& out = rig.cycle(64);
  EXPECT_EQ(out, std::vector<float>(128, 0.0f));
  EXPECT_EQ(rig.engine->ends.load(), 1u);
  EXPECT_EQ(rig.engine->play_word.load(), 4u);
  rig.cycle(300);
  const auto s = rig.state();
  EXPECT_FALSE(s.playing);
  EXPECT_EQ(s.position, 2) << "one frame at fade 1, one more as it falls to 0";
  EXPECT_EQ(s.peak_left, 0.0f);
}

TEST(FakeEngine, PlayAndPauseFadeSampleExactly) {
  Rig rig;
  cv_engine_play(rig.engine);
  cv_engine_pause(rig.engine);
  EXPECT_EQ(rig.engine->play_word.load(), 4u) << "two requests counted, bit 0 clear";
  rig.submit({seg(kOnes, 0, 100'000)}, 100'000);
  rig.settle_paused();
  EXPECT_EQ(rig.state().takeovers, 1u);
  EXPECT_EQ(rig.state().position, 0);

  // Gives the play a cycle before it, whose start the state is later expected to report as 16
  // frames earlier.
  rig.cycle(16);
  const std::uint64_t before = rig.host;
  cv_engine_play(rig.engine);
  // The fade rises by 1/240 a frame and its first frame is already at 1/240, so full level comes
  // after 240 frames, or 5 ms.
  const auto& a = rig.cycle(16);
  for (int j = 0; j < 16; ++j) {
    EXPECT_FLOAT_EQ(a[2 * j], static_cast<float>(j + 1) / 240.0f) << j;
    EXPECT_FLOAT_EQ(a[2 * j + 1], static_cast<float>(j + 1) / 240.0f) << j;
  }
  auto s = rig.state();
  EXPECT_EQ(s.play_sounded_host, before);
  EXPECT_EQ(s.play_cycle_before_host, before - 16ULL * 1'000'000'000 / 48'000);
  EXPECT_TRUE(s.playing);
  EXPECT_FLOAT_EQ(s.peak_left, 16.0f / 240.0f);
  EXPECT_EQ(rig.state().peak_left, 0.0f) << "peaks are taken by each read";

  const auto& b = rig.cycle(240);
  // The cycle before gave 16 frames, so index 223 here is frame 16 + 224 = 240.
  EXPECT_FLOAT_EQ(b[2 * 223], 1.0f) << "full level on the 240th frame";
  EXPECT_FLOAT_EQ(b[2 * 222], 239.0f / 240.0f);
  EXPECT_EQ(rig.state().position, 256);

  cv_engine_pause(rig.engine);
  const auto& c = rig.cycle(256);
  // The fall starts one step below full level and reaches 0 on its 240th frame. That frame is
  // still consumed, so the position moves by 240 and then stands still.
  for (int j = 0; j < 240; ++j) EXPECT_FLOAT_EQ(c[2 * j], static_cast<float>(239 - j) / 240.0f) << j;
  for (int j = 240; j < 256; ++j) EXPECT_EQ(c[2 * j], 0.0f);
  EXPECT_EQ(rig.state().position, 256 + 240) << "silence consumes no ring frames";
  EXPECT_FALSE(rig.state().playing);
  rig.cycle(100);
  EXPECT_EQ(rig.state().position, 496);
}

TEST(FakeEngine, PositionCarriesLatencyAndCycleLength) {
  Rig rig;
  cv_engine_fake_set_output(rig.engine, 512, 48'000.0);
  // 512 frames at 48 kHz are 10,666,666 ns, rounded down.
  EXPECT_EQ(rig.engine->latency_ticks.load(), 10'666'666u);
  const std::uint64_t host = rig.host;
  rig.cycle(0);
  auto s = rig.state();
  EXPECT_EQ(s.position_host, host + 10'666'666u);
  EXPECT_EQ(s.output_rate, 48'000.0);
  rig.cycle(480);
  s = rig.state();
  // The position belongs to the end of the cycle, so its 480 frames add 10,000,000 ns. The start
  // is still `host`, since the empty cycle did not advance the clock.
  EXPECT_EQ(s.position_host, host + 10'666'666u + 10'000'000u);
  EXPECT_EQ(s.cycle_frames, 480u);
}

TEST(FakeEngine, SeekWhilePausedJumpsSilently) {
  Rig rig;
  rig.submit({seg(kCounting, 0, 150'000)}, 150'000);
  rig.settle_paused();
  cv_engine_seek(rig.engine, 70'000);
  // Both seeks are counted but the later one wins: the position goes to 90,000 and seek_heard
  // reaches 2.
  cv_engine_seek(rig.engine, 90'000);
  EXPECT_EQ(rig.engine->seek_count.load(), 2u);
  ASSERT_TRUE(soon([&] {
    rig.cycle(0);
    return rig.state().position == 90'000 && rig.engine->seek_heard.load() == 2;
  }));
  const auto& out = rig.cycle(8);
  EXPECT_EQ(out, std::vector<float>(16, 0.0f));
  rig.settle_paused();
  cv_engine_play(rig.engine);
  const auto& p = rig.cycle(4);
  EXPECT_FLOAT_EQ(p[0], 90'000.0f / 65536.0f / 240.0f);
  // The sample value names its frame. Index 6 is the left channel of the fourth frame, so it is
  // source frame 90,003 at fade 4/240.
  EXPECT_FLOAT_EQ(p[6], 90'003.0f / 65536.0f * 4.0f / 240.0f);
}

TEST(FakeEngine, ChangeWhilePlayingCrossfadesAtItsDueFrame) {
  Rig rig;
  rig.submit({seg(kOnes, 0, 150'000)}, 150'000);
  rig.settle_paused();
  cv_engine_play(rig.engine);
  for (int i = 0; i < 20; ++i) rig.cycle(16);  // 320 frames: full level reached
  ASSERT_EQ(rig.state().position, 320);

  rig.submit({seg(kHalves, 0, 150'000)}, 150'000);
  const std::int64_t due = rig.engine->change_due;
  // The cycles are 16 frames long, so the minimum of 256 applies and the change falls due at frame
  // 704.
  EXPECT_EQ(due, 320 + 256 + 128) << "margin 0 + max(cycle, 256) + 128";
  EXPECT_EQ(rig.engine->change_start, due);
  const auto before = rig.state();
  const std::uint64_t takeovers = before.takeovers;
  // Wait until the prepared ring holds the crossfade, then play through it.
  ASSERT_TRUE(soon([&] { return rig.engine->rings[rig.engine->change_ring]->write.load() >= 1024; }));
  std::vector<float> heard;
  std::uint64_t hostAtDue = 0;
  // Plays 49 cycles, from frame 320 to 1,104, so the 240 frames of the crossfade lie wholly inside
  // what is heard.
  for (std::int64_t p = 320; p < due + 400; p += 16) {
    if (p <= due && due < p + 16) hostAtDue = rig.host;
    const auto& o = rig.cycle(16);
    for (int j = 0; j < 16; ++j) heard.push_back(o[2 * j]);
  }
  const auto at = static_cast<std::size_t>(due - 320);
  EXPECT_FLOAT_EQ(heard[at - 1], 1.0f);
  for (int k = 0; k < 240; ++k) {
    // The weight is taken at the middle of each frame, from 0.5/240 to 239.5/240. The two weights
    // add up to 1, so the level goes from 1 to 0.5 in even steps.
    const float a = (static_cast<float>(k) + 0.5f) / 240.0f;
    EXPECT_FLOAT_EQ(heard[at + static_cast<std::size_t>(k)], 1.0f * (1 - a) + 0.5f * a) << k;
  }
  EXPECT_FLOAT_EQ(heard[at + 240], 0.5f);
  ASSERT_TRUE(soon([&] { return rig.engine->change_heard_host.load() != before.change_heard_host; }));
  const auto s = rig.state();
  EXPECT_EQ(s.takeovers, takeovers + 1);
  EXPECT_EQ(s.change_heard_host, hostAtDue);
  EXPECT_GT(s.change_requested_host, 0u);
  EXPECT_EQ(s.position, 320 + static_cast<std::int64_t>(heard.size()));
}

TEST(FakeEngine, HeldMixerRunsDryAndRecovers) {
  Rig rig;
  rig.submit({seg(kOnes, 0, 190'000)}, 190'000);
  rig.settle_paused();
  cv_engine_play(rig.engine);
  rig.cycle(256);
  cv_engine_fake_hold_mixer(rig.engine, 1);
  std::uint64_t dry = 0;
  // 40 cycles of 4,096 frames ask for 163,840, more than was mixed ahead but short of the 190,000
  // in the arrangement. Silence therefore means a dry ring and not the end.
  for (int i = 0; i < 40; ++i) {
    const auto& o = rig.cycle(4096);
    // The source is 1 throughout, so a zero in the last frame marks a cycle that ran dry. Each
    // such cycle must count as one underrun.
    if (o[2 * 4095] == 0.0f) ++dry;
  }
  cv_engine_fake_hold_mixer(rig.engine, 0);
  EXPECT_GT(dry, 0u);
  EXPECT_EQ(rig.state().underruns, dry);
  ASSERT_TRUE(soon([&] {
    // The ring is looked up again on each try, because the current one may change meanwhile. Write
    // minus read is the number of frames waiting in it.
    const auto& ring = *rig.engine->rings[rig.engine->current_ring];
    return ring.write.load() - ring.read.load() >= 4096;
  }));
  const auto& o = rig.cycle(64);
  EXPECT_FLOAT_EQ(o[2 * 63], 1.0f) << "the fade level was kept across the dry cycles";
  EXPECT_EQ(rig.state().underruns, dry);
}

TEST(FakeEngine, EndOfArrangementPausesAndFadesOut) {
  Rig rig;
  rig.submit({seg(kOnes, 0, 1000)}, 1000);
  rig.settle_paused();
  cv_engine_play(rig.engine);
  std::vector<float> heard;
  // 1,600 frames cover the 1,000 of the arrangement and the 240 of the fade-out.
  for (int i = 0; i < 100; ++i) {
    const auto& o = rig.cycle(16);
    for (int j = 0; j < 16; ++j) heard.push_back(o[2 * j]);
  }
  auto s = rig.state();
  EXPECT_FALSE(s.playing);
  EXPECT_EQ(rig.engine->ends.load(), 1u);
  EXPECT_FLOAT_EQ(heard[999], 1.0f);
  EXPECT_EQ(heard[1000], 0.0f) << "the frames after the end are silent while the fade falls";
  EXPECT_EQ(s.position, 1000 + 240) << "the fade-out consumed 240 more frames";
}

TEST(FakeEngine, AuditionFadesOverSilenceAndStops) {
  Rig rig;
  cv_engine_audition(rig.engine, kOnes, 0, 0.5f);
  ASSERT_TRUE(soon([&] { return rig.state().auditioning; }));
  const auto& a = rig.cycle(300);
  // The same 240-frame fade, scaled by the gain of 0.5. The mono take goes to both sides, as the
  // odd index further down shows.
  for (int j : {0, 1, 100, 238}) EXPECT_FLOAT_EQ(a[2 * j], 0.5f * static_cast<float>(j + 1) / 240.0f) << j;
  EXPECT_FLOAT_EQ(a[2 * 239], 0.5f);
  EXPECT_FLOAT_EQ(a[2 * 299 + 1], 0.5f);
  EXPECT_EQ(rig.state().peak_left, 0.0f) << "the audition is not part of the peaks";
  cv_engine_audition_stop(rig.engine);
  // The stop has to be in force before the next cycle, or the fade-out would not start on its
  // first frame.
  ASSERT_TRUE(soon([&] { return rig.engine->audition_state.load() == cv::kAuditionStopping; }));
  const auto& b = rig.cycle(300);
  EXPECT_FLOAT_EQ(b[0], 0.5f * 239.0f / 240.0f);
  EXPECT_FLOAT_EQ(b[2 * 238], 0.5f * 1.0f / 240.0f);
  EXPECT_EQ(b[2 * 239], 0.0f);
  EXPECT_FALSE(rig.state().auditioning);

  // A closed slot ends at once.
  cv_engine_audition(rig.engine, 77, 0, 1.0f);
  // Slot 77 was not opened. The end is noted first, and it still takes cycles before the state
  // stops reporting an audition.
  ASSERT_TRUE(soon([&] { return rig.engine->audition_ended.load(); }));
  ASSERT_TRUE(soon([&] {
    rig.cycle(16);
    return !rig.state().auditioning;
  }));
}

TEST(FakeEngine, ReleasedSlotsCloseWhenNothingUsesThem) {
  Rig rig;
  rig.submit({seg(kHalves, 0, 10'000)}, 10'000);
  rig.settle_paused();
  cv_engine_release(rig.engine, kHalves);
  cv_engine_release(rig.engine, kCounting);
  ASSERT_TRUE(soon([&] { return cv_sources_channels(rig.sources, kCounting) == 0; }));
  // Something that must not happen cannot be waited for, so the mixer gets 20 ms in which a wrong
  // close would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(cv_sources_channels(rig.sources, kHalves), 1u) << "still used by the playing arrangement";
  rig.submit({seg(kOnes, 0, 10'000)}, 10'000);
  rig.settle_paused();
  ASSERT_TRUE(soon([&] { return cv_sources_channels(rig.sources, kHalves) == 0; }));
}

TEST(FakeEngine, WakeComesOncePerStateRead) {
  Rig rig;
  // Static, so the address given to the callback stays valid however late the mixer's thread calls
  // it.
  static std::atomic<int> wakes{0};
  wakes = 0;
  cv_engine_set_wake(
      rig.engine, [](void* ctx) { static_cast<std::atomic<int>*>(ctx)->fetch_add(1); }, &wakes);
  cv_engine_play(rig.engine);
  rig.cycle(16);
  ASSERT_TRUE(soon([&] { return wakes.load() == 1; }));
  // News keeps coming (the engine ended, ring state changed) but nothing re-armed the wake.
  rig.cycle(16);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(wakes.load(), 1);
  // This read re-arms the wake, so the news of the audition below may bring the second call.
  rig.state();
  cv_engine_audition(rig.engine, kOnes, 0, 1.0f);
  ASSERT_TRUE(soon([&] { return wakes.load() == 2; }));
  cv_engine_set_wake(rig.engine, nullptr, nullptr);
}

TEST(FakeEngine, RealtimeGuardCatchesAllocation) {
#ifdef CORVANE_RT_GUARD
  // The statement runs in a child process, so the guard may end that process without ending the
  // test run. The scope marks the thread as real-time until the block closes.
  EXPECT_DEATH(
      {
        cv::RealtimeScope scope;
        void* p = ::operator new(64);
        ::operator delete(p);
      },
      "allocation on a real-time audio thread");
  EXPECT_DEATH(
      {
        cv::GuardedMutex m;
        cv::RealtimeScope scope;
        m.lock();
      },
      "lock on a real-time audio thread");
#else
  GTEST_SKIP() << "this build has no real-time guard (release or sanitizer build)";
#endif
}

TEST(RealEngine, CreateWithoutAudioServerFailsWithDeviceStatus) {
  // A private runtime folder without a PipeWire socket.
  TempDir runtime;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied, because setenv may invalidate the text that getenv returned. Later the old pointer is
  // compared with null and not read.
  const std::string saved = old != nullptr ? old : "";
  const char* remote = std::getenv("PIPEWIRE_REMOTE");
  const std::string savedRemote = remote != nullptr ? remote : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
  ::setenv("PIPEWIRE_REMOTE", "corvane-test-no-such-server", 1);
  cv_sources* sources = cv_sources_create();
  cv_status status = 0;
  cv_engine* engine = cv_engine_create(sources, &status);
  EXPECT_EQ(engine, nullptr);
  EXPECT_EQ(status, CV_ERR_DEVICE);
  // The engine is null here, so this also shows that destroying null is accepted.
  cv_engine_destroy(engine);
  cv_sources_destroy(sources);
  // A variable that was not set is removed again instead of being left as an empty string, which
  // other code could tell apart.
  if (old != nullptr)
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
  if (remote != nullptr)
    ::setenv("PIPEWIRE_REMOTE", savedRemote.c_str(), 1);
  else
    ::unsetenv("PIPEWIRE_REMOTE");
}

}  // namespace
