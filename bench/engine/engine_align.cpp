// The aligner's correlation work on two one-hour recordings (360,000 envelope blocks
// each): the coarse FFT cross-correlation alone, and the whole pair (coarse lag, 24
// points, fine stage over silent audio). Writes the envelopes to $CV_ALIGN_ENVELOPES
// (default /tmp/cv-align-envelopes.f32) so that engine_align_numpy.py correlates the
// same data with numpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "cv_sources.h"
#include "measure/Aligner.hpp"
#include "measure/Correlator.hpp"

namespace {

constexpr std::size_t kBlocks = 360000;

struct Envelopes {
  std::vector<float> a, b;
};

const Envelopes& envelopes() {
  static const Envelopes e = [] {
    Envelopes out;
    std::mt19937 rng(9);
    std::exponential_distribution<float> onset(3.0f);
    std::normal_distribution<float> noise(0, 0.3f);
    out.a.resize(kBlocks);
    for (auto& v : out.a) v = onset(rng) > 1.0f ? onset(rng) : 0.0f;
    out.b.assign(kBlocks, 0.0f);
    for (std::size_t i = 0; i + 1234 < kBlocks; ++i) out.b[i + 1234] = out.a[i] + noise(rng);
    const char* path = std::getenv("CV_ALIGN_ENVELOPES");
    if (FILE* f = std::fopen(path ? path : "/tmp/cv-align-envelopes.f32", "wb")) {
      std::fwrite(out.a.data(), 4, kBlocks, f);
      std::fwrite(out.b.data(), 4, kBlocks, f);
      std::fclose(f);
    }
    return out;
  }();
  return e;
}

void CoarseCorrelation(benchmark::State& state) {
  const auto& e = envelopes();
  // One correlator over the iterations, as the aligner keeps one between pairs (and as
  // the numpy script takes its best of five).
  cv::Correlator c(static_cast<std::int64_t>(2 * kBlocks));
  for (auto _ : state) {
    std::fill(std::copy(e.a.begin(), e.a.end(), c.first()), c.first() + c.size(), 0.0f);
    std::fill(std::copy(e.b.begin(), e.b.end(), c.second()), c.second() + c.size(), 0.0f);
    const float* r = c.correlate(false);
    benchmark::DoNotOptimize(r[1234]);
  }
}

void WholePair(benchmark::State& state) {
  const auto& e = envelopes();
  cv_sources* sources = cv_sources_create();
  cv::Aligner aligner(sources);
  aligner.setEnvelope(0, e.a);
  aligner.setEnvelope(1, e.b);
  cv_alignment warm{};
  aligner.pair(0, 1, warm);  // the first pair allocates the correlators
  for (auto _ : state) {
    cv_alignment out{};
    aligner.pair(0, 1, out);
    benchmark::DoNotOptimize(out);
  }
  cv_sources_destroy(sources);
}

}  // namespace

BENCHMARK(CoarseCorrelation)->Unit(benchmark::kMillisecond)->Iterations(10);
// The pair runs on several threads: processor time is the whole process's, time the wall clock's.
BENCHMARK(WholePair)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
