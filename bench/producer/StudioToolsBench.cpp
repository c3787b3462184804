// The studio tools' reading of a three-hour, three-voice episode (about 35,000 words): one page of
// read_transcript, one find_text and one list_marks of fillers, each a whole call through the
// dispatcher on the main thread, beside a Python script doing the same readings over the same
// transcript files (studio_tools_reference.py). Goal: each within 50 ms, and at most half the
// script's time. The counters: our milliseconds, the script's, and the script's over ours.
#include "OpenEpisode.hpp"
#include "StudioTools.hpp"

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
using VezuveVor::Transcript;

constexpr std::int64_t rate = 48000;
constexpr std::int64_t hours = 3;

struct Fixture {
  QTemporaryDir dir;
  VezuveVor::EpisodePackage package;
  std::shared_ptr<OpenEpisode> episode;
  std::shared_ptr<StudioTools> tools;
  std::int64_t words = 0;
  std::vector<double> python;  // seconds per reading, in the order above
};

const char* const vocabulary[] = {
    "the",   "radio",  "quiet", "room",    "we",      "talk",    "about", "making",  "sound",  "at",
    "home",  "with",   "one",   "microphone", "and",   "a",       "cupboard", "full", "of",     "coats",
    "it",    "sounded", "better", "than",  "any",     "studio",  "so",    "today",   "guests", "call",
    "in",    "from",   "their", "kitchens", "people", "listen",  "every", "week",    "story",  "night"};

// Turns of 15 s that go round the three voices; words of 0.25 s with 0.02 s between them, a
// sentence every ten words, a long pause every third sentence, a filler every 37 words and a
// cough every 500.
Fixture& fixture() {
  static Fixture made = [] {
    Fixture f;
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources>, AudioCore::Engine::MainExecutor)
                                -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
      return std::unexpected(AudioCore::AudioError::device);
    });
    const std::int64_t length = hours * 3600 * rate;
    const char* const ids[] = {"host", "guest", "caller"};
    const char* const names[] = {"Host", "Guest", "Caller"};
    std::vector<VezuveVor::Track> tracks;
    std::vector<VezuveVor::Source> sources;
    std::vector<VezuveVor::Take> takes;
    for (int v = 0; v < 3; ++v) {
      tracks.push_back({EntityID{std::string("t_") + ids[v]}, VezuveVor::Track::Kind::voice, names[v], v, 0, false,
                        false});
      sources.push_back({EntityID{std::string("s_") + ids[v]}, VezuveVor::Source::Kind::recording,
                         std::string("takes/") + ids[v] + ".wav", 1, length, names[v], std::nullopt});
      takes.push_back({EntityID{std::string("k_") + ids[v]}, sources.back().id, tracks.back().id, 0, 0, length,
                       std::nullopt});
    }
    VezuveVor::Episode e = VezuveVor::Episode::init(EntityID{"e_bench"}, "Three hours", 1763600000, tracks);
    e.sources = sources;
    e.takes = takes;
    std::vector<std::vector<Transcript::Word>> said(3);
    std::uint32_t pick = 12345;
    std::int64_t count = 0;
    for (std::int64_t turn = 0; turn * 15 * rate < length; ++turn) {
      auto& words = said[std::size_t(turn % 3)];
      std::int64_t at = turn * 15 * rate;
      const std::int64_t end = at + 15 * rate - rate / 2;
      int inSentence = 0, sentences = 0;
      while (at + rate / 4 <= end) {
        ++count;
        pick = pick * 1664525u + 1013904223u;
        std::string text = count % 37 == 0 ? "um" : vocabulary[(pick >> 8) % std::size(vocabulary)];
        const bool closes = ++inSentence == 10;
        if (closes) text += '.';
        const bool cough = count % 500 == 0;
        words.push_back({cough ? "cough" : text, at, at + rate / 4,
                         cough ? Transcript::Word::Kind::sound : Transcript::Word::Kind::word, 0});
        at += rate * 27 / 100;
        if (closes) {
          inSentence = 0;
          if (++sentences % 3 == 0) at += rate * 6 / 5;
        }
      }
    }
    f.words = count;
    auto package = VezuveVor::EpisodePackage::create(f.dir.filePath("Bench.corvane").toStdString(), e);
    f.package = *package;
    OpenEpisode::Transcripts transcripts;
    for (int v = 0; v < 3; ++v) {
      const Transcript t("en", said[std::size_t(v)]);
      (void)f.package.write(t, sources[std::size_t(v)].id);
      transcripts.emplace(sources[std::size_t(v)].id, t);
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
