// The loudness meter with true peak against libebur128 (loaded at run time) on the same
// stereo 48 kHz material; one iteration is one hour of audio (a minute of pink noise fed
// 60 times). Report: time per hour and the ratio libebur128 / ours (higher is better).
#include <benchmark/benchmark.h>

#include "../../native-engine/tests/Ebur128Reference.hpp"
#include "cv_loudness.h"

namespace {

const cvsig::Signal& minute() {
  static const cvsig::Signal s = cvsig::pink(60.0, -20, 2, 3);
  return s;
}

void Ours(benchmark::State& state) {
  const auto& s = minute();
  for (auto _ : state) {
    cv_meter* m = cv_meter_create(2);
    for (int i = 0; i < 60; ++i) cv_meter_add(m, s.samples.data(), static_cast<uint32_t>(s.frames()));
    cv_loudness r{};
    cv_meter_result(m, &r);
    benchmark::DoNotOptimize(r);
    cv_meter_destroy(m);
  }
  state.counters["hours"] = benchmark::Counter(static_cast<double>(state.iterations()));
}

void Libebur128(benchmark::State& state) {
  const auto* lib = cvref::Ebur128::get();
  if (lib == nullptr) {
    state.SkipWithError("libebur128.so.1 is not installed");
    return;
  }
  const auto& s = minute();
  for (auto _ : state) {
    ebur128_state* st = lib->init(2, 48000, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    for (int i = 0; i < 60; ++i) lib->add(st, s.samples.data(), static_cast<size_t>(s.frames()));
    double out = 0;
    lib->global(st, &out);
    lib->range(st, &out);
    lib->truePeak(st, 0, &out);
    benchmark::DoNotOptimize(out);
    lib->destroy(&st);
  }
}

}  // namespace

BENCHMARK(Ours)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(Libebur128)->Unit(benchmark::kSecond)->Iterations(2);
