// The clips screen at 1512 x 982 with a row of 10 clip cards (a ten-minute episode of 1,600 words,
// ten moments): the row scrolled back and forth a little every frame for SECONDS (5 unless
// given), then the selection moved to the next card every tenth frame as a click does, measured
// by the frame-timing monitor beside the 16.7 ms of a 60 Hz frame (FrameRun). Run it under Xvfb:
//   Corvane/testing/under-xvfb.sh build/bench/app/bench-clips-frames [SECONDS]
#include "ClipsData.hpp"
#include "FakeOutputEpisode.hpp"
#include "FrameRun.hpp"
#include "OpenEpisode.hpp"
#include "StudioSetup.hpp"

#include <VezuveVor/document/Edit.hpp>

#include <QTemporaryDir>


using namespace Corvane;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const double seconds = FrameRun::seconds(argc, argv);
  QTemporaryDir dir;
  const fs::path url = fs::path(dir.path().toStdString()) / "e.corvane";
  using namespace VezuveVor;
  constexpr std::int64_t second = 48000, length = 600 * second;
  Episode episode = Episode::makeNew("Ten clips", 0, 1);
  episode.sound.reset();
  Source source{EntityID::make('s'), Source::Kind::imported, "media/v.caf", 1, length, "v", std::nullopt};
  episode.sources.push_back(source);
  episode.takes.push_back({EntityID::make('k'), source.id, episode.tracks[0].id, 0, 0, length, std::nullopt});
  for (int i = 0; i < 10; ++i)
    episode.moments.push_back({EntityID::make('v'), (i * 60 + 5) * second, (i * 60 + 35) * second,
                               "The moment the guest said something worth sharing " + std::to_string(i + 1), 95 - i,
                               i % 3 == 0, Moment::Behind::cover, Moment::Captions::word, {Moment::Size::vertical}});
  if (!EpisodePackage::create(url, episode)) return 1;
  const char* said[] = {"So", "what", "we", "found", "was", "that", "nobody", "listens", "past", "minute", "three."};
  std::vector<Transcript::Word> words;
  for (std::int64_t i = 0; i < 1600; ++i)
    words.push_back({said[i % 11], i * 18000, i * 18000 + 12000});
  if (!EpisodePackage{url}.write(Transcript("en", words), source.id)) return 1;
  const auto open = FrameRun::openEpisode(url);
  if (!open) return 1;
  StudioSetup setup(dir.path(), nullptr);
  ClipsData clips(open, &setup, 1, dir.path(), nullptr);
  if (!QTest::qWaitFor([&] { return clips.wordsRead(); }, 60000) || clips.clips().size() != 10) {
    std::puts("the clips were not read");
    return 1;
  }

  auto shown = FrameRun::show(u"import Corvane.Clips"_s, u"    ClipsScreen { anchors.fill: parent; clips: shown.clips }"_s,
                              {{u"clips"_s, QVariant::fromValue<QObject*>(&clips)}}, {1512, 982});
  if (!shown.window) return 1;
  QQuickItem* row = FrameRun::find(shown.window->contentItem(), "ClipRow");
  if (!row) {
    std::puts("no row of cards");
    return 1;
  }
  QTest::qWait(1500);  // the cards' entrances
  const double reach = std::max(0.0, row->property("contentWidth").toDouble() - row->width());
  std::printf("row of %zu cards, %.0f points of it out of sight\n", clips.clips().size(), reach);

  const auto standing = FrameRun::still(shown.window, seconds);
  FrameRun::print("the window standing still, redrawn every frame", standing);

  // Scrolling: 12 points a frame from one end to the other and back.
  double step = 12;
  const auto scrolled = FrameRun::run(shown.window, seconds, [&](std::int64_t) {
    double x = row->property("contentX").toDouble() + step;
    if (x >= reach || x <= 0) step = -step;
    row->setProperty("contentX", std::clamp(x, 0.0, reach));
  });
  FrameRun::print("scrolling the row of 10 cards", scrolled, &standing);

  // Selecting: the next card every tenth frame, as its click does.
  const auto all = clips.clips();
  std::size_t next = 0;
  const auto selected = FrameRun::run(shown.window, seconds, [&](std::int64_t frame) {
    if (frame % 10 != 0) return;
    next = (next + 1) % all.size();
    clips.openClip(QString::fromStdString(all[next].moment.id.value));
  });
  FrameRun::print("changing the selected card every tenth frame", selected, &standing);
  return 0;
}
