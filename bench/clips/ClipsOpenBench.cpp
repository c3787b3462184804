// Opening the clips stage of a one-hour episode with ten moments: the main thread's time from
// making the stage's model until its clips are there to show, beside the two 60 Hz frames of the
// goal. The episode's words are read on a worker, so the main thread's part is making the model
// (the copies handed to the worker), taking in what the worker read, and the screen's first
// reading of the bar, cards and settings; the wall time until shown is the worker's reading.
// Reported the same way: the old way of reading the words on the main thread (the reference),
// and the screen's readings again once shown, with the clips held.
#include "ClipsData.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

#include <AudioCore/Engine.hpp>
#include <VezuveVor/document/Edit.hpp>
#include <VezuveVor/words/Cleanup.hpp>
#include <VezuveVor/words/Spoken.hpp>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <ctime>

using namespace Corvane;
namespace fs = std::filesystem;

namespace {

// The calling thread's processor time in milliseconds: what the main thread itself spent.
double threadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double wallMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// What the screen reads of the model when it shows it.
std::size_t readScreen(const ClipsData& data) {
  std::size_t read = std::size_t(data.cardsView().size());
  read += std::size_t(data.barView().size() + data.inspectorView().size() + data.emptyView().size());
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
    return AudioCore::Engine::fake(std::move(sources), std::move(main));
  });
  QTemporaryDir dir;
  const fs::path url = fs::path(dir.path().toStdString()) / "e.corvane";
  using namespace VezuveVor;
  Episode episode = Episode::makeNew("An hour", 0, 1);
  episode.sound.reset();
  constexpr std::int64_t hour = 3600LL * 48000;
  Source source{EntityID::make('s'), Source::Kind::imported, "media/v.caf", 1, hour, "v", std::nullopt};
  episode.sources.push_back(source);
  episode.takes.push_back({EntityID::make('k'), source.id, episode.tracks[0].id, 0, 0, hour, std::nullopt});
  for (int i = 0; i < 10; ++i)
    episode.moments.push_back({EntityID::make('v'), (i * 360 + 60) * 48000LL, (i * 360 + 100) * 48000LL,
                               "Moment " + std::to_string(i), 90 - i, false, Moment::Behind::cover,
                               Moment::Captions::word, {Moment::Size::vertical}});
  if (!EpisodePackage::create(url, episode)) return 1;
  // 10,000 words over the hour, a sentence every ten.
  std::vector<Transcript::Word> words;
  for (std::int64_t i = 0; i < 10000; ++i)
    words.push_back({i % 10 == 9 ? "word." : "word", i * 17280, i * 17280 + 12000});
  if (!EpisodePackage{url}.write(Transcript("en", words), source.id)) return 1;
  auto open = [&] {
    std::optional<OpenEpisode::Opened> opened;
    auto task = [&]() -> QCoro::Task<> {
      opened.emplace(co_await OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(url.string())), {}));
    };
    QCoro::waitFor(task());
    return opened->episode;
  }();
  if (!QTest::qWaitFor([&] { return open->transcriptsRead(); }, 60000)) return 1;
  StudioSetup setup(dir.path(), nullptr);

  // The reference: the words read on the main thread as the stage did, and the clips of the ten
  // moments over them.
  const auto referenceBegan = threadMs();
  std::size_t referenceClips = 0;
  {
    const Episode& document = open->episode();
    Transcripts transcripts;
    for (const auto& [id, transcript] : open->transcripts()) transcripts.emplace(id, transcript);
    Spoken spoken(document, transcripts);
    Cleanup cleanup(spoken, document);
    const ProducerReading reading(std::move(spoken), std::move(cleanup), document.cuts);
    for (const Moment& moment : document.moments)
      if (MomentWords::of(moment, reading)) ++referenceClips;
  }
  const double reference = threadMs() - referenceBegan;

  const auto began = std::chrono::steady_clock::now();
  const double cpuBegan = threadMs();
  ClipsData data(open, &setup, 1, dir.path(), nullptr);  // the scene video is not part of this
  const double made = threadMs() - cpuBegan;
  // The main loop turns while the worker reads; its idle turns cost the thread next to nothing.
  if (!QTest::qWaitFor([&] { return data.wordsRead(); }, 60000)) return 1;
  const double until = wallMs(began);
  (void)readScreen(data);
  const double main = threadMs() - cpuBegan;
  const auto shown = data.clips().size();

  const double againBegan = threadMs();
  (void)readScreen(data);
  const double again = threadMs() - againBegan;

  // A pick (the moments change: their clips are made again over the words held) with the
  // screen's readings, as a card's click does.
  const double pickBegan = threadMs();
  data.open(data.current()->moment.id);
  (void)readScreen(data);
  const double pick = threadMs() - pickBegan;

  std::printf("clips stage of a one-hour episode, %zu clips (%zu by the reference):\n", shown, referenceClips);
  std::printf("  main thread until shown: %.1f ms (making the model %.1f ms), %.2f of the two 60 Hz frames (33.3 ms)\n",
              main, made, main / 33.3);
  std::printf("  reading on the main thread as before (reference): %.1f ms; ratio %.2f\n", reference,
              reference > 0 ? main / reference : 0.0);
  std::printf("  wall time until shown, the words read on a worker: %.1f ms\n", until);
  std::printf("  the screen's readings again once shown: %.2f ms\n", again);
  std::printf("  a pick with the screen's readings: %.2f ms (%.2f of one 60 Hz frame)\n", pick, pick / 16.7);
  return 0;
}
