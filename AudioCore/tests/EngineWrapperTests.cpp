/*
 * Checks the playback position worked out from an EngineState and the delivery of engine wakes to
 * onWake. The wake tests run a fake engine by calling cycle by hand until a wake arrives or five
 * seconds pass. One passes wakes through a queue that the test empties itself, as a main thread
 * would; the other moves the engine first and uses no queue.
 */
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include <gtest/gtest.h>

#include "AudioCore/Engine.hpp"

namespace {

using AudioCore::EngineState;

TEST(EngineState, PositionExtrapolatesOnlyWhilePlaying) {
  EngineState s;
  s.position = 1000;
  s.positionHost = 5'000'000'000ULL;
  const auto second = static_cast<std::uint64_t>(AudioCore::HostTime::ticksPerSecond());
  // A stopped state ignores the clock: one second later the position is still 1000.
  EXPECT_EQ(s.positionAt(s.positionHost + second), 1000.0);
  s.playing = true;
  s.outputRate = 44'100;
  // Positions advance by 48000 a second whatever the output rate is: 1000 + 48000 = 49000, even
  // with the output at 44100.
  EXPECT_DOUBLE_EQ(s.positionAt(s.positionHost + second), 49'000.0);
  // A time before the report counts backwards and is not clamped at zero: 1000 - 24000 = -23000.
  EXPECT_DOUBLE_EQ(s.positionAt(s.positionHost - second / 2), -23'000.0);
  // An output that never ran has reported nothing to go on from: no host time since the clock began.
  EngineState silent{.position = 9600, .playing = true};
  EXPECT_EQ(silent.positionAt(5'000'000'000ULL), 9600.0);
  auto t = s;
  EXPECT_EQ(s, t);
  t.peakLeft = 0.5f;
  EXPECT_NE(s, t);
}

TEST(EngineWrapper, WakeReachesTheMainThreadAndNeverAGoneEngine) {
  std::deque<std::function<void()>> mainQueue;
  std::mutex queueLock;
  auto post = [&](std::function<void()> task) {
    std::lock_guard lock(queueLock);
    mainQueue.push_back(std::move(task));
  };
  auto runMain = [&] {
    std::deque<std::function<void()>> tasks;
    {
      // The tasks are swapped out under the lock but run after it is released, so a task may post
      // again without deadlock; what it posts waits for the next runMain.
      std::lock_guard lock(queueLock);
      tasks.swap(mainQueue);
    }
    for (auto& t : tasks) t();
    return tasks.size();
  };
  auto sources = std::make_shared<AudioCore::Sources>();
  int woken = 0;
  {
    // The queue and its lock are declared before the engine and so outlive it, as post refers to
    // both.
    auto engine = AudioCore::Engine::fake(sources, post);
    engine.onWake = [&] { ++woken; };
    engine.play();  // news: the engine plays, ends and stops
    std::vector<float> out(64);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (woken == 0 && std::chrono::steady_clock::now() < until) {
      engine.cycle(out.data(), 16, 1);
      runMain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(woken, 1);
    engine.state();
    engine.audition(9, 0, 1.0f);
    // Leave the engine with a wake possibly queued on the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The engine is already destroyed here, so any task left in the queue has to notice that by
  // itself.
  const int before = woken;
  runMain();  // a wake queued before the engine went away calls nothing
  EXPECT_EQ(woken, before);
}

TEST(EngineWrapper, AMovedEngineWakesItsNewOwner) {
  auto sources = std::make_shared<AudioCore::Sources>();
  auto first = AudioCore::Engine::fake(sources);
  // Atomic because no post function is given here, so onWake may run on a thread other than the
  // one polling the count.
  std::atomic<int> woken{0};
  first.onWake = [&] { ++woken; };
  // onWake was set on the old object; the wake must find the callback at its new place.
  AudioCore::Engine engine = std::move(first);
  engine.play();
  std::vector<float> out(64);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (woken == 0 && std::chrono::steady_clock::now() < until) {
    engine.cycle(out.data(), 16, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(woken.load(), 1);
}

TEST(EngineWrapper, NoAudioServerGivesDevice) {
  ::setenv("PIPEWIRE_REMOTE", "corvane-test-no-such-server", 1);
  auto engine = AudioCore::Engine::open(std::make_shared<AudioCore::Sources>());
  ::unsetenv("PIPEWIRE_REMOTE");
  ASSERT_FALSE(engine.has_value());
  EXPECT_EQ(engine.error(), AudioCore::AudioError::device);
}

}  // namespace
