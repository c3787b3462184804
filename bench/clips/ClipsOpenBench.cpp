// Opening the clips stage of a one-hour episode with ten moments: the main thread's time from
// making the stage's model until its clips are there to show (the episode's words read once,
// every moment's words and pages), and a second reading of the clips with the words cached.
#include "ClipsData.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

#include <AudioCore/Engine.hpp>
#include <VezuveVor/document/Edit.hpp>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>

using namespace Corvane;
namespace fs = std::filesystem;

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
  using Clock = std::chrono::steady_clock;
  const auto began = Clock::now();
  ClipsData data(open, &setup, 1, dir.path(), std::make_unique<SceneData>(open, SceneData::Input::live));
  const auto shown = data.clips();
  const double first = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
  const auto again = Clock::now();
  (void)data.clips();
  const double cached = std::chrono::duration<double, std::milli>(Clock::now() - again).count();
  std::printf("clips stage of a one-hour episode, %zu clips: %.1f ms on the main thread until shown "
              "(two 60 Hz frames: 33.3 ms), %.1f ms for the clips again with the words cached\n",
              shown.size(), first, cached);
  return 0;
}
