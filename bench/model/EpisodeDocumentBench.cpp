// Reading and writing the document of a one-hour, three-voice episode with 40,000 marks and
// cuts, compared with Python's json.load and json.dumps(sort_keys=True, indent=2) on the same
// bytes (goal: faster than Python for both). The ratios are Python's time over ours.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "HourEpisode.hpp"
#include "VezuveVor/document/EpisodeCoding.hpp"

namespace {

using namespace VezuveVor;

// Processor time, so that a busy machine does not tilt the comparison.
double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Episode hourEpisode() {
  Episode e = hourOfTakes();
  for (int i = 0; i < 20000; ++i) {
    e.cuts.push_back(Cut{i * 8000 + 1000, i * 8000 + 1100});
    e.marks.push_back(Mark{EntityID::make('m'), i % 2 ? Mark::Kind::marker : Mark::Kind::retake, i * 8000 + 500});
  }
  return e;
}

const std::string& document() {
  static const std::string bytes = EpisodeCoding::encode(hourEpisode()).value();
  return bytes;
}

// Seconds per run of Python on the same bytes: "load" or "dumps".
double python(const char* what) {
  const char* path = "/tmp/vezuvevor-bench-episode.json";
  std::ofstream(path, std::ios::binary) << document();
  std::string script =
      std::string(
          "python3 -c 'import json,time\n"
          "b=open(\"") +
      path +
      "\",\"rb\").read()\n"
      "d=json.loads(b)\n"
      "n=5\n"
      "t=time.process_time()\n"
      "for _ in range(n):\n" +
      (std::string(what) == "load" ? "  json.loads(b)\n" : "  json.dumps(d,sort_keys=True,indent=2)\n") +
      "print((time.process_time()-t)/n)'";
  FILE* pipe = popen(script.c_str(), "r");
  if (pipe == nullptr) return 0;
  double seconds = 0;
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
  pclose(pipe);
  return seconds;
}

void Decode(benchmark::State& state) {
  const std::string& bytes = document();
  double start = cpuSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    auto episode = EpisodeCoding::decode(bytes);
    benchmark::DoNotOptimize(episode);
    ++runs;
  }
  double ours = (cpuSeconds() - start) / double(runs);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["python_over_ours"] = python("load") / ours;
}
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);

void Encode(benchmark::State& state) {
  const Episode episode = EpisodeCoding::decode(document()).value();
  double start = cpuSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    auto bytes = EpisodeCoding::encode(episode);
    benchmark::DoNotOptimize(bytes);
    ++runs;
  }
  double ours = (cpuSeconds() - start) / double(runs);
  state.counters["python_over_ours"] = python("dumps") / ours;
}
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);

}  // namespace
