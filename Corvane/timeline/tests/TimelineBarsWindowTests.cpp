// The bars of a real take made with sox, drawn through the scene graph in a window under Xvfb
// with Mesa: the window's pixels show bars where the take is loud and none past its end, and a
// frame with nothing changed writes no node. The screenshot is kept in $CORVANE_ARTIFACTS.
#include "QmlFaults.hpp"
#include "TileReaders.hpp"
#include "TimelineBars.hpp"

#include "StudioTestSupport.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGNode>
#include <gtest/gtest.h>

namespace Corvane {
namespace {

namespace fs = std::filesystem;

// One strip of bars, as a block of the canvas hosts them.
class BarsItem : public QQuickItem {
 public:
  TimelineBars bars;
  int syncs = 0;
  BarsItem() { setFlag(ItemHasContents); }

 protected:
  QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override {
    if (!node) node = new QSGNode;
    bars.sync(window(), node);
    ++syncs;
    return node;
  }
};

bool until(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

TEST(BarsWindow, BarsStandWhereTheTakeIsLoudAndNonePastItsEnd) {
  StudioTest::TempDir dir;
  const fs::path wav = dir.path / "tone.wav";
  // One second of a loud tone, one of silence: 96,000 frames.
  ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                               QStringLiteral("-c"), QStringLiteral("1"), QString::fromStdString(wav.string()),
                               QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
                               QStringLiteral("300"), QStringLiteral("pad"), QStringLiteral("0"),
                               QStringLiteral("1")}),
            0);
  const fs::path peaks = dir.path / "tone.peaks";
  ASSERT_TRUE(StudioTest::makeTake(wav, dir.path / "tone.caf", peaks));

  // Level 256: one tile of 131,840 frames (515 points) holds the whole take.
  const WaveTiles::Key key{peaks, 256, 0, 44, qRgba(240, 170, 60, 255), std::nullopt};
  TileReaders readers;
  TileImages images;
  const auto tile = readers.render(key);
  ASSERT_TRUE(tile.has_value());
  images.add(*tile, key);

  QQuickWindow window;
  window.setColor(Qt::black);
  window.resize(700, 120);
  auto* item = new BarsItem;
  item->setParentItem(window.contentItem());
  item->setSize({700, 120});
  std::vector<WaveTiles::Key> missing;
  item->bars.setWindow(QRectF(10, 20, 600, 44), false);
  item->bars.layTiles({0, 1}, key, 0, 256, images, missing);
  EXPECT_TRUE(missing.empty());
  window.show();
  ASSERT_TRUE(until([&] { return item->syncs > 0 && window.isExposed(); }));
  QImage shot;
  ASSERT_TRUE(until([&] {
    shot = window.grabWindow();
    return !shot.isNull();
  }));
  const fs::path artifacts = qEnvironmentVariable("CORVANE_ARTIFACTS", QDir::tempPath()).toStdString();
  fs::create_directories(artifacts);
  shot.save(QString::fromStdString((artifacts / "timeline-bars.png").string()));

  // The take is loud for 48,000 frames (187.5 points from x 10), silent for as long after, and
  // ends at 385 points. Loud bars fill the strip (rows 20 to 64), silent ones stand 2 points
  // around its middle (row 42), and past the end there are none.
  const qreal scale = shot.devicePixelRatio();
  const auto lit = [&](double row, double from, double to) {
    int count = 0;
    for (double x = from; x < to; x += 1) count += qRed(shot.pixel(int(x * scale), int(row * scale))) > 100 ? 1 : 0;
    return count;
  };
  EXPECT_GT(lit(25, 12, 195), 60) << "tall bars over the loud second";
  EXPECT_EQ(lit(25, 200, 380), 0) << "no tall bars over the silence";
  EXPECT_GT(lit(42, 200, 380), 30) << "short bars over the silence";
  EXPECT_EQ(lit(42, 390, 650), 0) << "nothing past the end of the take";

  // Nothing changed: the next frame writes no node.
  const int before = item->syncs;
  item->update();
  ASSERT_TRUE(until([&] { return item->syncs > before; }));
  EXPECT_EQ(item->bars.writes(), 0);
}

}  // namespace
}  // namespace Corvane

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
