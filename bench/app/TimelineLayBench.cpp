// Laying 120 timeline blocks after a scroll with no change of level (goal: under 0.5 ms of main
// thread time a pass): each pass shifts the visible range, so blocks hide, show and keep what
// they laid.
#include "TimelineBlock.hpp"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

using VezuveVor::EntityID;
using VezuveVor::Placement;
using VezuveVor::Track;

void BM_LayBlocksAfterScroll(benchmark::State& state) {
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);  // fonts for the labels
  const VezuveVor::Lane lane{EntityID{"t"}, Track::Kind::music, 28, 40};
  std::vector<Placement> placements;
  for (int i = 0; i < 120; ++i)
    placements.push_back(Placement{Placement::Item::clip(EntityID{"c" + std::to_string(i)}), EntityID{"t"},
                                   EntityID{"s"}, std::int64_t(i) * 30 * 48000, 25 * 48000, 0, 0, 0, 24000, 48000,
                                   true, true, VezuveVor::Fade::none, VezuveVor::Fade::none});
  std::vector<Corvane::TimelineBlock> blocks(placements.size());
  const Corvane::TimelineBlock::Look look{QColor(200, 120, 40), QColor(90, 90, 90), QColor(250, 240, 220),
                                          Track::Kind::music, false, false, QStringLiteral("A bed of music")};
  const double framesPerPoint = 4000;  // the hour spans 43,200 points
  double scroll = 0;
  for (auto _ : state) {
    scroll = scroll > 40000 ? 0 : scroll + 37;
    const Corvane::TimelineBlock::Visible visible{scroll - 2, scroll + 1400 + 2};
    for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i].lay(placements[i], lane, framesPerPoint, look, visible);
  }
}
BENCHMARK(BM_LayBlocksAfterScroll)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
