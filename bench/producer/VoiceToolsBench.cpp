// read_voice over ten earlier episodes of one show, each an hour of two voices (about 13,000
// words), as a whole call through the dispatcher, beside a Python script that reads the same
// transcript files and cuts the same excerpts (read_voice_reference.py). Goal: at most the
// script's time, and the main thread never held longer than a frame (16 ms) while it runs: the
// main thread's own processor time over the whole call bounds any one hold from above, and a
// 1 ms timer on the main thread measures the longest gap between its ticks (on a loaded machine
// that gap holds the scheduler's delays too, measured alone on an idle main thread beside it). The
// counters: our milliseconds, the script's, the script's over ours, the main thread's processor
// time and longest gap, the idle gap, and whether both answers are the same text.
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"
#include "StudioTools.hpp"
#include "TalkEpisode.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Corvane;
using VezuveVor::EntityID;
using VezuveVor::Transcript;

constexpr int episodes = 10;

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<StudioSetup> setup;
  std::unique_ptr<Library> library;
  std::shared_ptr<OpenEpisode> episode;
  std::int64_t words = 0;
  double python = 0;  // seconds of one pass
  std::string pythonAnswer;
};

Fixture& fixture() {
  static Fixture made = [] {
    Fixture f;
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources>, AudioCore::Engine::MainExecutor)
                                -> std::expected<AudioCore::Engine, AudioCore::AudioError> {
      return std::unexpected(AudioCore::AudioError::device);
    });
    f.setup = std::make_unique<StudioSetup>(f.dir.path(), nullptr);
    f.setup->add(QStringLiteral("Night Radio"), StudioSetup::People::solo);
    std::string packages;
    for (int i = episodes; i >= 1; --i) {
      // An hour of two voices, the seed changed from one episode to the next.
      const bench::TalkEpisode talk =
          bench::talkEpisode(EntityID{"e_hour" + std::to_string(i)}, "Hour " + std::to_string(i), 1700000000 + i,
                             {{"host", "Host"}, {"guest", "Guest"}}, 3600, false, 12345u + std::uint32_t(i));
      const VezuveVor::Episode& e = talk.episode;
      const std::vector<Transcript>& said = talk.transcripts;
      f.words += talk.words;
      const QString name = QStringLiteral("Hour%1.corvane").arg(i);
      auto package = VezuveVor::EpisodePackage::create(f.dir.filePath(name).toStdString(), e);
      for (std::size_t v = 0; v < said.size(); ++v) (void)package->write(said[v], e.sources[v].id);
      f.setup->claim(name);
      packages += " '" + package->url.string() + "'";
    }
    // The open episode, newest of all, is never heard.
    const VezuveVor::Episode open = VezuveVor::Episode::init(EntityID{"e_open"}, "Open", 1800000000, {});
    auto openPackage = VezuveVor::EpisodePackage::create(f.dir.filePath("Open.corvane").toStdString(), open);
    f.setup->claim(QStringLiteral("Open.corvane"));
    f.episode = std::make_shared<OpenEpisode>(*openPackage, open, OpenEpisode::Transcripts{}, nullptr);
    f.library = std::make_unique<Library>(f.dir.path(), Library::State::loading, f.setup.get(), nullptr);
    QCoro::waitFor(f.library->refresh());

    const std::string command = "python3 '" READ_VOICE_REFERENCE "' 5" + packages;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[65536];
      std::string out;
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
      pclose(pipe);
      const auto line = out.find('\n');
      if (line != std::string::npos) {
        f.python = std::stod(out.substr(0, line));
        f.pythonAnswer = out.substr(line + 1);
      }
    }
    return f;
  }();
  return made;
}

// Runs the work on the main thread beside a 1 ms timer; the longest gap between its ticks, in ms.
template <class Work>
double longestGap(const Work& work) {
  double longest = 0;
  QElapsedTimer since;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest = std::max(longest, double(since.nsecsElapsed()) / 1e6);
    since.restart();
  });
  since.start();
  tick.start();
  work();
  return std::max(longest, double(since.nsecsElapsed()) / 1e6);
}

void ReadVoice(benchmark::State& state) {
  Fixture& f = fixture();
  double total = 0, longest = 0, mainWork = 0;
  std::int64_t runs = 0;
  std::string answer;
  for (auto _ : state) {
    // Each call is the first of a new turn, as a brain asks it.
    auto tools = StudioTools::make(f.episode, f.library.get(), 2500, true);
    const auto call = [&] {
      const double working = threadSeconds();
      const auto start = std::chrono::steady_clock::now();
      answer = QCoro::waitFor(tools->call(QStringLiteral("read_voice"), "{}")).text.toStdString();
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      mainWork = std::max(mainWork, threadSeconds() - working);
    };
    longest = std::max(longest, longestGap(call));
    ++runs;
  }
  const double ours = total / double(runs);
  state.counters["words"] = double(f.words);
  state.counters["answer_chars"] = double(answer.size());
  state.counters["ms"] = ours * 1000;
  state.counters["main_cpu_ms"] = mainWork * 1000;
  state.counters["main_longest_ms"] = longest;
  // The same timer on an idle main thread for as long: what the machine's load alone gives.
  const auto idle = [&] {
    QEventLoop loop;
    QTimer::singleShot(int(ours * 1000) + 1, &loop, &QEventLoop::quit);
    loop.exec();
  };
  state.counters["idle_longest_ms"] = longestGap(idle);
  state.counters["same_text"] = answer == f.pythonAnswer ? 1 : 0;
  if (f.python > 0) {
    state.counters["python_ms"] = f.python * 1000;
    state.counters["python_over_ours"] = f.python / ours;
  }
}
BENCHMARK(ReadVoice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  fixture().episode.reset();
  QCoro::waitFor(OpenEpisode::allWritten());
  fixture().library.reset();
  benchmark::Shutdown();
  return 0;
}
