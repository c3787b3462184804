// Reliability run of the fake capture at a 16-frame cycle: records one take for
// CORVANE_SOAK_SECONDS (default 60; the reliability figure is taken over 3600) and
// reports dropped cycles, write errors and frames against the elapsed time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "cv_caf.h"
#include "cv_capture.h"
#include "cv_fakes.h"

static void engine_capture_soak(benchmark::State& state) {
  const char* env = std::getenv("CORVANE_SOAK_SECONDS");
  const int seconds = env != nullptr ? std::atoi(env) : 60;
  const auto dir = std::filesystem::temp_directory_path() / "corvane-soak";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    cv_capture* c = cv_capture_create_fake(16, 2, nullptr);
    const std::string a = (dir / "a.caf").string(), b = (dir / "b.caf").string();
    const std::string pa = (dir / "a.peaks").string(), pb = (dir / "b.peaks").string();
    const char* audio[] = {a.c_str(), b.c_str()};
    const char* peaks[] = {pa.c_str(), pb.c_str()};
    cv_capture_start(c, audio, peaks);
    const auto begin = std::chrono::steady_clock::now();
    cv_capture_state s{};
    for (int i = 0; i < seconds; ++i) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      cv_capture_read_state(c, &s);
      if (i % 60 == 59)
        std::fprintf(stderr, "%d s: frames %lld dropped %lld write errors %lld\n", i + 1,
                     static_cast<long long>(s.frames), static_cast<long long>(s.dropped),
                     static_cast<long long>(s.write_errors));
    }
    cv_capture_stop(c);
    do {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      cv_capture_read_state(c, &s);
    } while (s.phase != CV_CAPTURE_IDLE);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    int64_t frames = 0;
    cv_take_recover(a.c_str(), nullptr, &frames);
    state.counters["seconds"] = elapsed;
    state.counters["frames"] = static_cast<double>(s.frames);
    state.counters["expected_frames"] = elapsed * 48'000.0;
    state.counters["dropped"] = static_cast<double>(s.dropped);
    state.counters["write_errors"] = static_cast<double>(s.write_errors);
    state.counters["status"] = s.status;
    state.counters["file_frames"] = static_cast<double>(frames);
    cv_capture_destroy(c);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(engine_capture_soak)->Iterations(1)->Unit(benchmark::kSecond);
