// Memory of the undo history: 500 small edits on a one-hour episode with a 30,000-word
// research and scene, reported as a ratio to the memory of the episode alone (goal: under 5).
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "HourEpisode.hpp"
#include "VezuveVor/document/History.hpp"

namespace {
std::atomic<long long> liveBytes{0};
}

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  liveBytes += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace VezuveVor;

std::string words(int count, int seed) {
  static const char* pool[] = {"bees", "pollen", "hive", "queen", "summer", "flight", "nectar", "colony"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += pool[(i * 7 + seed) % 8];
  }
  return text;
}

Episode hourEpisode() {
  Episode e = hourOfTakes();
  for (int i = 0; i < 600; ++i) e.cuts.push_back(Cut{i * 6000 + 100, i * 6000 + 400});
  for (int i = 0; i < 300; ++i) e.marks.push_back(Mark{EntityID::make('m'), Mark::Kind::marker, i * 12000});
  Research research{"bees", Brief::standard(), "angle", "why", 40, {}, {}, {}};
  for (int i = 0; i < 100; ++i) {  // 100 findings of 200 words: 20,000 words
    research.sources.push_back(Finding{i + 1, "Title", "Outlet", 2020, words(200, i), Finding::Kind::article,
                                       "https://example.org/" + std::to_string(i), ""});
  }
  e.research = research;
  SceneVideo scene{{},           std::nullopt, Moment::Behind::cover, Moment::Captions::word,
                   std::nullopt, std::nullopt, std::nullopt};
  for (int i = 0; i < 100; ++i) scene.lines.push_back(SceneVideo::Line{EntityID::make('l'), "Beat", words(100, i)});
  e.scene = scene;  // 10,000 words
  return e;
}

void HistoryMemory(benchmark::State& state) {
  double ratio = 0;
  double episodeBytes = 0;
  for (auto _ : state) {
    long long before = liveBytes;
    auto* episode = new Episode(hourEpisode());
    long long one = liveBytes - before;
    {
      long long start = liveBytes;
      History<int> history(*episode);
      for (int i = 0; i < 500; ++i) {
        Edit edit = i % 3 == 0   ? Edit::rename("Take " + std::to_string(i))
                    : i % 3 == 1 ? Edit::mark(Mark{EntityID::make('m'), Mark::Kind::retake, i * 7})
                                 : Edit::setLanguage(i % 2 ? "en" : "tr");
        if (!history.apply(edit, i)) state.SkipWithError("edit refused");
      }
      ratio = static_cast<double>(liveBytes - start) / static_cast<double>(one);
      episodeBytes = static_cast<double>(one);
      benchmark::DoNotOptimize(history.episode());
    }
    delete episode;
  }
  state.counters["history_to_episode_memory"] = ratio;
  state.counters["episode_bytes"] = episodeBytes;
}
BENCHMARK(HistoryMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
