// Spoken words of a three-hour episode: 40,000 words across three sources on three voice tracks.
// Reports the time to build them and to look up the word at a position.
#include <benchmark/benchmark.h>

#include <random>

#include "VezuveVor/words/Spoken.hpp"

using namespace VezuveVor;

namespace {

struct Fixture {
  Episode episode;
  Transcripts transcripts;
};

const Fixture& threeHours() {
  static const Fixture fixture = [] {
    constexpr std::int64_t length = 3 * 3600 * framesPerSecond;
    constexpr int sources = 3;
    constexpr int wordsPerSource = 40000 / sources + 1;
    std::vector<Track> tracks;
    for (int t = 0; t < sources; ++t)
      tracks.push_back(Track{EntityID{"t_" + std::to_string(t)}, Track::Kind::voice, "Voice", 0, 0, false, false});
    Fixture made{Episode::init(EntityID{"e_bench"}, "Bench", 0, tracks), {}};
    std::mt19937 random(7);
    const char* texts[] = {"so", "we", "talked", "about", "the", "recording,", "and", "then.", "um", "really?"};
    for (int s = 0; s < sources; ++s) {
      EntityID source{"s_" + std::to_string(s)};
      std::vector<Transcript::Word> words;
      std::int64_t step = length / wordsPerSource;
      for (int i = 0; i < wordsPerSource; ++i) {
        std::int64_t start = std::int64_t(i) * step + std::int64_t(random() % 1000);
        // Each source is mostly one voice, with the odd word heard as another speaker.
        std::int64_t speaker = random() % 50 == 0 ? 1 : 0;
        words.push_back({texts[random() % 10], start, start + step / 2, Transcript::Word::Kind::word, speaker});
      }
      made.transcripts.emplace(source, Transcript("en", std::move(words)));
      made.episode.takes.push_back(Take{EntityID{"k_" + std::to_string(s)}, source, tracks[std::size_t(s)].id,
                                        std::int64_t(s) * 4800, 0, length, std::nullopt});
    }
    return made;
  }();
  return fixture;
}

void buildSpoken(benchmark::State& state) {
  const Fixture& fixture = threeHours();
  for (auto _ : state) {
    Spoken spoken(fixture.episode, fixture.transcripts);
    benchmark::DoNotOptimize(spoken.words.data());
  }
  state.counters["words"] = double(Spoken(fixture.episode, fixture.transcripts).words.size());
}
BENCHMARK(buildSpoken)->Unit(benchmark::kMillisecond)->ComputeStatistics("median", [](const std::vector<double>& v) {
  std::vector<double> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  return sorted[sorted.size() / 2];
});

void wordAtPosition(benchmark::State& state) {
  const Fixture& fixture = threeHours();
  Spoken spoken(fixture.episode, fixture.transcripts);
  std::mt19937_64 random(11);
  constexpr std::int64_t length = 3 * 3600 * framesPerSecond;
  for (auto _ : state) {
    auto found = spoken.word(std::int64_t(random() % std::uint64_t(length)));
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(wordAtPosition)->Unit(benchmark::kNanosecond);

}  // namespace
