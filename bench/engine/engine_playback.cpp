// The fake output engine at a 16-frame cycle, driven in real time for
// CORVANE_PLAYBACK_SECONDS (default 60) on a 30-segment arrangement: underruns, and the
// mixer thread's CPU share of one core. Run it beside `stress-ng --cpu 0` for the load
// figure (bench/engine/engine_playback_under_load.sh).
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "takes/CafWriter.hpp"
#include "core/HostClock.hpp"
#include "cv_output.h"
#include "cv_fakes.h"
#include "output/EngineCore.hpp"

static void engine_playback(benchmark::State& state) {
  const char* env = std::getenv("CORVANE_PLAYBACK_SECONDS");
  const int seconds = env != nullptr ? std::atoi(env) : 60;
  const auto dir = std::filesystem::temp_directory_path() / "corvane-playback-bench";
  std::filesystem::create_directories(dir);
  cv_sources* sources = cv_sources_create();
  for (std::uint32_t k = 0; k < 3; ++k) {
    const auto path = dir / ("src" + std::to_string(k) + ".caf");
    std::filesystem::remove(path);
    cv::CafWriter w;
    w.open(path.c_str(), nullptr, 1);
    std::vector<float> buf(48'000);
    for (int s = 0; s < 120; ++s) {
      for (std::size_t i = 0; i < buf.size(); ++i)
        buf[i] = 0.1f * static_cast<float>(std::sin(0.01 * static_cast<double>(i) * (k + 1)));
      w.append(buf.data(), static_cast<std::uint32_t>(buf.size()));
    }
    w.finish(false);
    cv_sources_open(sources, k, path.c_str());
  }
  std::vector<cv_segment> segs;
  const std::int64_t len = std::int64_t{seconds + 5} * 48'000 / 10;
  for (std::uint32_t t = 0; t < 3; ++t)
    for (int i = 0; i < 10; ++i) {
      cv_segment s{};
      s.source = t;
      s.track = t;
      s.start = i * len;
      s.length = len;
      s.source_start = 0;
      s.loop_length = 120 * 48'000;
      s.fade_in = s.fade_out = 2400;
      s.gain = 0.7f;
      segs.push_back(s);
    }
  const cv_arrangement a{segs.data(), 30, nullptr, 0, len * 10};
  for (auto _ : state) {
    cv_engine* e = cv_engine_create_fake(sources);
    cv_engine_submit(e, &a);
    std::vector<float> out(32);
    std::uint64_t host = cv::host_now();
    // Let the first change take effect and the ring fill.
    for (int i = 0; i < 200; ++i) {
      cv_engine_fake_cycle(e, out.data(), 0, host);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cv_engine_play(e);
    clockid_t mixerClock{};
    pthread_getcpuclockid(e->thread.native_handle(), &mixerClock);
    timespec cpu0{};
    clock_gettime(mixerClock, &cpu0);
    const auto begin = std::chrono::steady_clock::now();
    auto next = begin;
    const auto period = std::chrono::nanoseconds(16'000'000'000LL / 48'000);
    while (std::chrono::steady_clock::now() - begin < std::chrono::seconds(seconds)) {
      next += period;
      std::this_thread::sleep_until(next);
      cv_engine_fake_cycle(e, out.data(), 16, host);
      host += 16'000'000'000ULL / 48'000;
    }
    timespec cpu1{};
    clock_gettime(mixerClock, &cpu1);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpu =
        static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) + static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
    cv_engine_state s{};
    cv_engine_read_state(e, &s);
    state.counters["underruns"] = static_cast<double>(s.underruns);
    state.counters["mixer_cpu_percent"] = 100.0 * cpu / wall;
    state.counters["position_s"] = static_cast<double>(s.position) / 48'000.0;
    cv_engine_destroy(e);
  }
  cv_sources_destroy(sources);
  std::filesystem::remove_all(dir);
}
BENCHMARK(engine_playback)->Iterations(1)->Unit(benchmark::kSecond);
