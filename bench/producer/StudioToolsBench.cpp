// The studio tools' reading of a three-hour, three-voice episode (about 35,000 words): one page of
// read_transcript, one find_text and one list_marks of fillers, each a whole call through the
// dispatcher on the main thread, beside a Python script doing the same readings over the same
// transcript files (studio_tools_reference.py). Goal: each within 50 ms, and at most half the
// script's time. The counters: our milliseconds, the script's, and the script's over ours.
#include "OpenEpisode.hpp"
#include "StudioTools.hpp"
#include "TalkEpisode.hpp"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Corvane;
using VezuveVor::EntityID;

constexpr std::int64_t hours = 3;

struct Fixture {
  QTemporaryDir dir;
  VezuveVor::EpisodePackage package;
  std::shared_ptr<OpenEpisode> episode;
  std::shared_ptr<StudioTools> tools;
  std::int64_t words = 0;
  std::vector<double> python;  // seconds per reading, in the order above
};

// Three voices over three hours, with fillers and coughs (TalkEpisode.hpp).
Fixture& fixture() {
  static Fixture made = [] {
    Fixture f;
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources>, AudioCore::Engine::MainExecutor)
                                -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
      return std::unexpected(AudioCore::AudioError::device);
    });
    const bench::TalkEpisode talk = bench::talkEpisode(
        EntityID{"e_bench"}, "Three hours", 1763600000, {{"host", "Host"}, {"guest", "Guest"}, {"caller", "Caller"}},
        hours * 3600, true);
    const VezuveVor::Episode& e = talk.episode;
    f.words = talk.words;
    auto package = VezuveVor::EpisodePackage::create(f.dir.filePath("Bench.corvane").toStdString(), e);
    f.package = *package;
    OpenEpisode::Transcripts transcripts;
    for (std::size_t v = 0; v < talk.transcripts.size(); ++v) {
      (void)f.package.write(talk.transcripts[v], e.sources[v].id);
      transcripts.emplace(e.sources[v].id, talk.transcripts[v]);
    }
    f.episode = std::make_shared<OpenEpisode>(f.package, e, transcripts, nullptr);
    f.tools = StudioTools::make(f.episode, nullptr, 2500, true);

    const std::string command = "python3 '" STUDIO_TOOLS_REFERENCE "' '" + f.package.url.string() + "' 5";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      double seconds = 0;
      while (std::fscanf(pipe, "%lf", &seconds) == 1) f.python.push_back(seconds);
      pclose(pipe);
    }
    return f;
  }();
  return made;
}

// `first`: each call is the first of a new turn's catalogue, so nothing is kept from the call
// before; otherwise the calls follow one another in one turn on an unchanged episode.
void reading(benchmark::State& state, const char* tool, const char* arguments, std::size_t reference, bool first) {
  Fixture& f = fixture();
  const QString name = QString::fromLatin1(tool);
  const QByteArray given(arguments);
  double total = 0;
  std::int64_t runs = 0;
  std::size_t answered = 0;
  for (auto _ : state) {
    if (first) f.tools = StudioTools::make(f.episode, nullptr, 2500, true);
    const auto start = std::chrono::steady_clock::now();
    const auto answer = QCoro::waitFor(f.tools->call(name, given));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    answered = std::size_t(answer.text.size());
    ++runs;
  }
  const double ours = total / double(runs);
  state.counters["words"] = double(f.words);
  state.counters["answer_chars"] = double(answered);
  state.counters["ms"] = ours * 1000;
  if (reference < f.python.size()) {
    state.counters["python_ms"] = f.python[reference] * 1000;
    state.counters["python_over_ours"] = f.python[reference] / ours;
  }
}

void ReadTranscript(benchmark::State& state) { reading(state, "read_transcript", "{}", 0, state.range(0)); }
void FindText(benchmark::State& state) {
  reading(state, "find_text", R"({"phrase": "quiet room"})", 1, state.range(0));
}
void ListMarks(benchmark::State& state) { reading(state, "list_marks", R"({"kind": "filler"})", 2, state.range(0)); }
BENCHMARK(ReadTranscript)->ArgName("first")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindText)->ArgName("first")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListMarks)->ArgName("first")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  fixture().tools.reset();
  fixture().episode.reset();
  QCoro::waitFor(OpenEpisode::allWritten());
  benchmark::Shutdown();
  return 0;
}
