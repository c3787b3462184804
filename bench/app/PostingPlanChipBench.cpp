// A chip click on the posting plan page: a cadence or an hour set to another value, which rebuilds
// the eight posts of the queue (calendar steps in the user's zone, date labels), and the views'
// readings it sets off (the rows, the TikTok rows, the approve button's state): the main thread's
// work per click beside the 16.7 ms of one 60 Hz frame.
#include "Library.hpp"
#include "PostingPlanData.hpp"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

using Corvane::PostingPlanData;

void BM_ChipClickWithTheViewsReadings(benchmark::State& state) {
  Corvane::Library library(QStringLiteral("/nowhere"), Corvane::Library::State::loaded, nullptr, nullptr);
  PostingPlanData::Seams seams{[] { return std::int64_t{1'803'913'200}; }, "en_US", "America/New_York",
                               [] { return true; }, nullptr};
  PostingPlanData plan(&library, PostingPlanData::Cadence::everyTwoThree, PostingPlanData::Hour::evening, false, seams);
  plan.chooseAudience(Corvane::TikTokAudience::friends, QStringLiteral("slot-3"));
  int click = 0;
  for (auto _ : state) {
    plan.chooseHour(++click % 4);
    benchmark::DoNotOptimize(plan.posts());
    benchmark::DoNotOptimize(plan.tiktokRows());
    benchmark::DoNotOptimize(plan.canApprove());
  }
  state.counters["frameShare"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.0167, benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChipClickWithTheViewsReadings)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
