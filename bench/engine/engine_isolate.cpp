// Voice isolation speed on one core: the spectral suppressor alone over one hour of mono
// voice-like material, and the whole job (take in, trimmed take out) over ten minutes.
// Report: multiples of real time. bench/engine/engine_isolate_vs_afftdn.sh times ffmpeg's
// afftdn on the same length for the ratio.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../../native-engine/tests/SignalSupport.hpp"
#include "../../native-engine/tests/TakeSupport.hpp"
#include "cv_isolate.h"
#include "voice/SpectralSuppressor.hpp"

namespace {

const cvsig::Signal& minute() {
  static const cvsig::Signal s = [] {
    cvsig::Signal v = cvsig::pink(60.0, -30, 1, 5);
    for (std::size_t i = 0; i < v.samples.size(); ++i)
      v.samples[i] += static_cast<float>(0.2 * std::sin(i * 0.05) * (std::sin(i * 2e-4) > 0 ? 1 : 0));
    return v;
  }();
  return s;
}

void Suppressor(benchmark::State& state) {
  const auto& s = minute();
  std::vector<float> out(s.samples.size());
  for (auto _ : state) {
    cv::SpectralSuppressor sup;
    for (int i = 0; i < 60; ++i) sup.process(s.samples.data(), out.data(), s.samples.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void WholeJob(benchmark::State& state) {
  cvtest::TempDir dir;
  cvsig::Signal take{1, {}};
  for (int i = 0; i < 10; ++i) take.append(minute());
  cvtake::write_take(dir / "take.caf", take);
  for (auto _ : state) {
    std::filesystem::remove(dir / "clean.caf");
    cv_status st = 0;
    cv_isolate* job = cv_isolate_begin((dir / "take.caf").c_str(), (dir / "clean.caf").c_str(), nullptr, &st);
    std::int64_t done = 0;
    while (cv_isolate_step(job, 1 << 20, &done) == CV_MORE) {
    }
    cv_isolate_end(job, true);
  }
  state.counters["x_realtime"] =
      benchmark::Counter(600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(Suppressor)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(WholeJob)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
