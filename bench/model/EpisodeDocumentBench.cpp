// Reading and writing the document of a one-hour, three-voice episode with 40,000 marks and
// cuts, compared with Python's json.load and json.dumps(sort_keys=True, indent=2) on the same
// bytes (goal: faster than Python for both), and reading the document of a 40-minute episode as
// a library holds hundreds of (1,200 marks and cuts), where what each document costs beside its
// lists shows. The ratios are Python's time over ours.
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

// Forty one-minute takes, as in the library's scan benchmark.
const std::string& shortDocument() {
  static const std::string bytes = [] {
    Episode e = Episode::makeNew("Forty minutes", 1700000000, 2);
    const std::int64_t minute = 60 * framesPerSecond;
    for (int i = 0; i < 40; ++i) {
      const EntityID source = EntityID::make('s');
      e.sources.push_back({source, Source::Kind::recording, "takes/" + source.value + ".caf", 1, minute, "", {}});
      e.takes.push_back({EntityID::make('k'), source, e.tracks[static_cast<std::size_t>(i % 2)].id, i * minute, 0,
                         minute, std::nullopt});
    }
    for (int i = 0; i < 600; ++i) {
      e.cuts.push_back(Cut{i * 180'000 + 1'000, i * 180'000 + 9'000});
      e.marks.push_back(Mark{EntityID::make('m'), i % 2 ? Mark::Kind::marker : Mark::Kind::retake, i * 180'000 + 500});
    }
    return EpisodeCoding::encode(e).value();
  }();
  return bytes;
}

// Seconds per run of Python on the same bytes: "load" or "dumps".
double python(const char* what, const std::string& bytes = document()) {
  const char* path = "/tmp/vezuvevor-bench-episode.json";
  std::ofstream(path, std::ios::binary) << bytes;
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

void decode(benchmark::State& state, const std::string& bytes) {
  double start = cpuSeconds();
  std::int64_t runs = 0;
  for (auto _ : state) {
    auto episode = EpisodeCoding::decode(bytes);
    benchmark::DoNotOptimize(episode);
    ++runs;
  }
  double ours = (cpuSeconds() - start) / double(runs);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["python_over_ours"] = python("load", bytes) / ours;
}

void Decode(benchmark::State& state) { decode(state, document()); }
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);

void DecodeShort(benchmark::State& state) { decode(state, shortDocument()); }
BENCHMARK(DecodeShort)->Unit(benchmark::kMillisecond);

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
