// The publish stage's main thread on a one-hour episode of 10,000 words: the first open (the
// model made, its words and checks read) against the 200 ms it may take, the words again from
// the cache, and the longest the main loop goes without running while an export reports its
// progress every millisecond from the thread pool (the audio and video steps stand in as waits,
// so only what the main thread does is measured) against one 60 Hz frame.
#include "OpenEpisode.hpp"
#include "PublishData.hpp"
#include "StudioSetup.hpp"

#include <AudioCore/Engine.hpp>
#include <VezuveVor/document/Edit.hpp>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace Corvane;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
    return AudioCore::Engine::fake(std::move(sources), std::move(main));
  });
  QTemporaryDir dir;
  const fs::path url = fs::path(dir.path().toStdString()) / "e.corvane";
  using namespace VezuveVor;
  Episode episode = Episode::makeNew("An hour of talk", 0, 1);
  constexpr std::int64_t hour = 3600LL * 48000;
  Source source{EntityID::make('s'), Source::Kind::imported, "media/v.caf", 1, hour, "v", std::nullopt};
  episode.sources.push_back(source);
  episode.takes.push_back({EntityID::make('k'), source.id, episode.tracks[0].id, 0, 0, hour, std::nullopt});
  for (int i = 0; i < 12; ++i) episode.packaging.chapters.push_back({i * 300LL * 48000, "Chapter"});
  if (!EpisodePackage::create(url, episode)) return 1;
  std::vector<Transcript::Word> words;
  for (std::int64_t i = 0; i < 10000; ++i) words.push_back({i % 10 == 9 ? "word." : "word", i * 17280, i * 17280 + 12000});
  if (!EpisodePackage{url}.write(Transcript("en", words), source.id)) return 1;
  std::shared_ptr<OpenEpisode> open;
  QCoro::waitFor([&]() -> QCoro::Task<> {
    open = (co_await OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(url.string())), {})).episode;
  }());
  if (!open || !QTest::qWaitFor([&] { return open->transcriptsRead(); }, 60000)) return 1;
  StudioSetup setup(dir.path(), nullptr);

  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  const auto began = Clock::now();
  PublishData data(open, &setup, 1, dir.path() + QStringLiteral("/Exports"), dir.path() + QStringLiteral("/Movies"), std::nullopt, [](const QUrl&, Corvane::Reveal::Done) {});
  const auto shownWords = data.words();
  const auto checks = data.checks();
  const double first = ms(Clock::now() - began);
  const auto again = Clock::now();
  (void)data.words();
  const double cached = ms(Clock::now() - again);

  data.setSteps({[](const ExportData::Snapshot&, const std::vector<StudioAudio::ExportFile>&,
                    const StudioAudio::ExportProgressHandler& progress, std::stop_token)
                     -> std::expected<std::vector<StudioAudio::ExportReport>, StudioAudio::ExportError> {
                   for (int i = 0; i < 500; ++i) {
                     progress({i / 500.0, false});
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                   }
                   return std::unexpected(StudioAudio::ExportError::nothing());
                 },
                 {}});
  double longest = 0;
  auto last = Clock::now();
  QTimer tick;
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    longest = std::max(longest, ms(now - last));
    last = now;
  });
  const auto exportBegan = Clock::now();
  data.exportFiles();
  const double start = ms(Clock::now() - exportBegan);
  last = Clock::now();
  tick.start();
  const bool exported = QTest::qWaitFor([&] { return data.state().kind != PublishData::Kind::making; }, 60000);
  tick.stop();
  if (!exported) {
    std::fprintf(stderr, "the export did not end within 60 s\n");
    return 1;
  }
  std::printf("publish stage of a one-hour episode (%zu words, %zu checks): %.1f ms on the main thread for the "
              "first open (words and checks; goal 200 ms, ratio %.2f), %.2f ms for the words again\n",
              shownWords ? shownWords->words.size() : 0, checks.size(), first, first / 200.0, cached);
  std::printf("export: %.2f ms on the main thread to start; longest main-loop gap while progress came every "
              "millisecond %.2f ms (one 60 Hz frame: 16.7 ms, ratio %.2f)\n",
              start, longest, longest / 16.7);
  return 0;
}
