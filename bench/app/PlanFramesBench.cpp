// The plan stage in a window at 1512 x 982 over a 30-part plan (five points and a 300-word script
// a part) and 40 findings with long quotes: a key typed into a talking point every frame, the
// research board's findings scrolled, the boards switched every tenth frame, then a word typed
// into the script every frame (the outline's lengths and the read-aloud total follow in the same
// frame); each for SECONDS (5 unless given), measured by the frame-timing monitor beside the
// 16.7 ms of a 60 Hz frame (FrameRun). Run it under Xvfb:
//   Corvane/testing/under-xvfb.sh build/bench/app/bench-plan-frames [SECONDS]
#include "FakeOutputEpisode.hpp"
#include "FrameRun.hpp"
#include "PlanBenchEpisode.hpp"
#include "PlanData.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"

#include <QTemporaryDir>

using namespace Corvane;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const double seconds = FrameRun::seconds(argc, argv);
  QTemporaryDir dir;
  const fs::path url = fs::path(dir.path().toStdString()) / "e.corvane";
  const VezuveVor::Episode start = PlanBench::thirtyParts(true);
  if (!VezuveVor::EpisodePackage::create(url, start)) return 1;
  const auto open = FrameRun::openEpisode(url);
  if (!open) return 1;
  Rehearsal::Input none;
  none.allowed = []() -> QCoro::Task<bool> { co_return false; };
  const VezuveVor::Part& typed = start.rundown.parts[15];
  PlanData plan(open, typed.id, nullptr, nullptr, std::make_unique<Rehearsal>(none));

  auto shown = FrameRun::show(u"import Corvane.Plan"_s, u"    PlanScreen { anchors.fill: parent; plan: shown.plan }"_s,
                              {{u"plan"_s, QVariant::fromValue<QObject*>(&plan)}}, {1512, 982});
  if (!shown.window) return 1;
  QTest::qWait(1000);

  const auto standing = FrameRun::still(shown.window, seconds);
  FrameRun::print("the script board standing still, redrawn every frame", standing);

  // A key a frame into the selected part's first talking point, as its field hands it on.
  const QString point = QString::fromStdString(typed.points[0].id.value);
  QString text = QString::fromStdString(typed.points[0].text);
  const auto pointTyping = FrameRun::run(shown.window, seconds, [&](std::int64_t) {
    text += u'x';
    plan.setPointText(point, text);
  });
  FrameRun::print("typing into a talking point, a key a frame", pointTyping, &standing);

  // The research board asked for the first time (a frame after the step), then its 40 findings
  // scrolled 12 points a frame from end to end and back.
  const auto firstSwitch = FrameRun::run(shown.window, 1, [&](std::int64_t frame) {
    if (frame == 0) plan.setTabIndex(0);
  });
  FrameRun::print("the research board the first time it is asked for", firstSwitch, &standing);
  QTest::qWait(1000);
  QQuickItem* findings = FrameRun::awaited(shown.window->contentItem(), "researchFindings");
  QQuickItem* flick = findings ? findings->property("contentItem").value<QQuickItem*>() : nullptr;
  if (!flick) {
    std::puts("no findings to scroll");
    return 1;
  }
  const double reach = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
  std::printf("research board of %lld findings, %.0f points of it out of sight\n",
              static_cast<long long>(open->episode().research->sources.size()), reach);
  double step = 12;
  const auto scrolled = FrameRun::run(shown.window, seconds, [&](std::int64_t) {
    const double y = flick->property("contentY").toDouble() + step;
    if (y >= reach || y <= 0) step = -step;
    flick->setProperty("contentY", std::clamp(y, 0.0, reach));
  });
  FrameRun::print("scrolling the research board's findings", scrolled, &standing);

  // The boards switched every tenth frame, as the bar's tabs do.
  const auto switched = FrameRun::run(shown.window, seconds, [&](std::int64_t frame) {
    if (frame % 10 == 0) plan.setTabIndex(plan.tabIndex() == 0 ? 1 : 0);
  });
  FrameRun::print("switching between the research and the script boards every tenth frame", switched, &standing);
  plan.setTabIndex(1);
  QTest::qWait(1000);

  // A word a frame into the script: the part's length, its outline row and the total change.
  plan.setModeIndex(1);
  QTest::qWait(300);
  QString script = QString::fromStdString(typed.script);
  const QString before = plan.readAloudText();
  const auto scriptTyping = FrameRun::run(shown.window, seconds, [&](std::int64_t) {
    script += u" word"_s;
    plan.setScript(script);
  });
  FrameRun::print("typing into the script, a word a frame", scriptTyping, &standing);
  std::printf("  read-aloud total %s before, %s after\n", qPrintable(before), qPrintable(plan.readAloudText()));
  plan.flush();

  return 0;
}
