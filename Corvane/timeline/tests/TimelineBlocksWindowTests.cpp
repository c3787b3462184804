// Blocks of real takes made with sox, laid and drawn through the scene graph in a window under
// Xvfb with Mesa: voice, music (looping, with fades) and sound blocks, selected and not, with
// their tiles rendered from the takes' peaks files, light and dark, at the studio's two window
// sizes. The window's pixels show bars where a take is loud and none past its end. Screenshots
// are kept in $CORVANE_ARTIFACTS.
#include "QmlFaults.hpp"
#include "TileReaders.hpp"
#include "TimelineBlock.hpp"
#include "TimelineColors.hpp"

#include "ColorCatalogue.hpp"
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
using VezuveVor::EntityID;
using VezuveVor::Fade;
using VezuveVor::Placement;
using VezuveVor::Track;

// At 48000 frames a second this gives 60 points to a second: the three-second voice take is 180
// points wide and its silent last second runs from 120 to 180.
constexpr double framesPerPoint = 800;
constexpr double timeLeft = 96;  // the time layer starts 96 points from the canvas's left

// One block to build. The lane indexes both the track list and the lanes laid out from it, so the
// two must keep the same order.
struct Placed {
  Placement placement;
  std::size_t lane;
  fs::path peaks;
  QString name;
  bool selected;
};

// Owns the blocks and syncs them under one parent node in each paint pass. The sync count lets the
// test wait until a pass has run.
class BlocksItem : public QQuickItem {
 public:
  std::vector<std::unique_ptr<TimelineBlock>> blocks;
  int syncs = 0;
  // Without this flag Qt Quick never calls updatePaintNode, and the waits on the sync count would
  // time out.
  BlocksItem() { setFlag(ItemHasContents); }

 protected:
  QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override {
    // Null until a node has been returned; after that Qt Quick hands the same node back, so the
    // blocks update one lasting subtree.
    if (!node) node = new QSGNode;
    for (auto& block : blocks) block->sync(window(), node);
    ++syncs;
    return node;
  }
};

// Polls for up to five seconds, running the event loop between checks so the window can be exposed
// and drawn. The condition is tested before the timer, so one that already holds returns at once.
bool until(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Synthesizes a mono 48 kHz wave file and turns it into a take with a peaks file. Failures are
// recorded without stopping, so the path comes back even when a step failed.
fs::path take(const StudioTest::TempDir& dir, const std::string& name, const QStringList& synth) {
  const fs::path wav = dir.path / (name + ".wav");
  QStringList arguments = {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-c"),
                           QStringLiteral("1"), QString::fromStdString(wav.string())};
  // sox reads its effects after the output file's name, so these arguments have to come last.
  arguments += synth;
  EXPECT_EQ(QProcess::execute(QStringLiteral("sox"), arguments), 0) << name;
  const fs::path peaks = dir.path / (name + ".peaks");
  EXPECT_TRUE(StudioTest::makeTake(wav, dir.path / (name + ".caf"), peaks)) << name;
  return peaks;
}

// The track id "t" matches none of the test's tracks; a block finds its lane through Placed
// instead.
Placement placement(const char* id, bool clip, std::int64_t start, std::int64_t length) {
  return Placement{clip ? Placement::Item::clip(EntityID{id}) : Placement::Item::take(EntityID{id}),
                   EntityID{"t"}, EntityID{id}, start, length, 0, 0, 0, 0, 0, true, true, Fade::none, Fade::none};
}

struct Shot {
  Appearance appearance;
  QSize size;
  const char* name;
};

class BlocksWindow : public testing::TestWithParam<Shot> {};

TEST_P(BlocksWindow, BlocksOfRealTakes) {
  const Shot shot = GetParam();
  StudioTest::TempDir dir;
  using S = QStringList;
  // A voice: two seconds of a warbling tone, then a second of silence.
  const fs::path voice = take(dir, "voice", S{"synth", "2", "sine", "180", "tremolo", "3", "70", "pad", "0", "1"});
  const fs::path bed = take(dir, "bed", S{"synth", "2", "pinknoise", "vol", "0.4", "tremolo", "1", "60"});
  // 0.6 seconds is 28800 frames, the length of both sound placements, which makes each 36 points
  // wide.
  const fs::path hit = take(dir, "hit", S{"synth", "0.6", "sine", "900", "fade", "0", "0.6", "0.5"});

  std::vector<Placed> placed;
  placed.push_back({placement("k1", false, 0, 3 * 48000), 0, voice, {}, false});
  placed.push_back({placement("k2", false, 5 * 48000, 3 * 48000), 1, voice, {}, true});
  // Starts at 30 points and runs for 600. With a two-second loop, the length of the bed, the ten
  // seconds hold five passes.
  Placement looping = placement("c1", true, 24000, 10 * 48000);
  looping.loopLength = 2 * 48000;
  looping.loopPhase = 0;
  // 1.5 and 2 seconds, so 90 and 120 points. The same lengths are repeated in the two Fade values
  // below.
  looping.fadeIn = 72000;
  looping.fadeOut = 96000;
  looping.inFade = Fade{72000, VezuveVor::Curve::linear, 0, 0};
  looping.outFade = Fade{96000, VezuveVor::Curve::linear, 0, 0};
  placed.push_back({looping, 2, bed, QStringLiteral("Sunday loop"), true});
  placed.push_back({placement("c2", true, 3 * 48000, 28800), 3, hit, QStringLiteral("Soft sting"), false});
  placed.push_back({placement("c3", true, 7 * 48000, 28800), 3, hit, QStringLiteral("Page turn"), false});

  const std::vector<Track> tracks = {
      Track{EntityID{"v1"}, Track::Kind::voice, "", 0, 0, false, false},
      Track{EntityID{"v2"}, Track::Kind::voice, "", 1, 0, false, false},
      Track{EntityID{"m"}, Track::Kind::music, "", 4, 0, false, false},
      Track{EntityID{"s"}, Track::Kind::sound, "", 2, 0, false, false}};
  const auto lanes = VezuveVor::Lanes::layout(tracks);
  const TimelineColors colors = TimelineColors::resolved(shot.appearance);

  QQuickWindow window;
  window.setColor(ColorCatalogue::shared().set(QStringLiteral("bg"), shot.appearance).value_or(Qt::black));
  window.resize(shot.size);
  auto* item = new BlocksItem;
  item->setParentItem(window.contentItem());
  item->setPosition({timeLeft, 0});
  item->setSize({double(shot.size.width()) - timeLeft, double(shot.size.height())});

  TileReaders readers;
  TileImages images;
  // The time area is the window's width less 106 points; two points are added on each side. At
  // 1512 points wide this gives -2 to 1408.
  const TimelineBlock::Visible visible{-2, double(shot.size.width()) - 106 + 2};
  const std::int64_t level = TimelineBlock::levelOf(framesPerPoint);
  // 120000 frames, or 150 points: inside the first voice block and the music block, while the
  // other three blocks lie wholly after it.
  const double playhead = 2.5 * 48000;
  for (const Placed& p : placed) {
    auto block = std::make_unique<TimelineBlock>();
    const Track& track = tracks[p.lane];
    const TimelineBlock::Look look{colors.track(track.color), colors.quiet, colors.cream, track.kind, false,
                                   p.selected, p.name};
    block->play(playhead);
    block->lay(p.placement, lanes[p.lane], framesPerPoint, look, visible);
    const auto range = TimelineBlock::wantedTiles(p.placement, block->frame(), visible, level, framesPerPoint);
    // Only the music block has a loop length, so the other blocks' tile keys carry no loop.
    std::optional<WaveTiles::Loop> loop;
    if (p.placement.loopLength >= 1)
      loop = WaveTiles::Loop{p.placement.sourceStart, p.placement.loopLength, p.placement.loopPhase};
    const int height = track.kind == Track::Kind::voice ? 44 : 14;
    // A block draws its bars in two layers, one per colour. The paint is part of the tile key, so
    // each tile is rendered once for each layer.
    for (TimelineBars* bars : {&block->played, &block->quiet}) {
      const QRgb paint = (bars == &block->played ? look.color : look.quiet).rgba();
      WaveTiles::Key key{p.peaks, level, 0, height, paint, loop};
      for (std::int64_t i = range.lower; i < range.upper; ++i) {
        // Tiles are rendered here and now, with no request left open. A tile that gives no image
        // is noted as failed.
        key.index = i;
        if (auto image = readers.render(key))
          images.add(*image, key);
        else
          images.failed.insert(key);
      }
      // Each key in the range was added or marked as failed above, so laying the tiles must find
      // none left to ask for.
      std::vector<WaveTiles::Key> missing;
      bars->layTiles(range, key, p.placement.sourceStart, double(level), images, missing);
      EXPECT_TRUE(missing.empty());
    }
    item->blocks.push_back(std::move(block));
  }

  window.show();
  ASSERT_TRUE(until([&] { return item->syncs > 0 && window.isExposed(); }));
  QImage image;
  // A grab can come back null, so it is repeated until there is an image to read pixels from.
  ASSERT_TRUE(until([&] {
    image = window.grabWindow();
    return !image.isNull();
  }));
  const fs::path artifacts = qEnvironmentVariable("CORVANE_ARTIFACTS", QDir::tempPath()).toStdString();
  fs::create_directories(artifacts);
  image.save(QString::fromStdString((artifacts / (std::string(shot.name) + ".png")).string()));

  // The first voice block, 10 points above its strip's middle: painted over the loud two seconds
  // (played colour before the playhead at 150 points), not over the silent third; past the
  // take's end, before the next block, nothing but the window's background.
  const qreal scale = image.devicePixelRatio();
  const QRectF first = item->blocks[0]->frame();
  const double middle = first.y() + first.height() / 2 - 10;  // 10 points above: short bars stay below
  // Adds up the differences of the three channels: 19 in each makes 57 and counts as near, 20 in
  // each makes 60 and does not.
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
  };
  // Takes one sample per point along the row, the start included and the end not. Points are
  // counted from the time area's left edge and scaled to the image's pixels, so at a ratio of 2
  // point 5 is read at pixel 202.
  const auto countNear = [&](double from, double to, QColor color) {
    int count = 0;
    for (double x = from; x < to; x += 1)
      count += near(image.pixelColor(int((timeLeft + x) * scale), int(middle * scale)), color);
    return count;
  };
  const QColor played = colors.track(0);
  // 105 samples inside the loud 120 points. Only some must match, because the row crosses gaps and
  // bars too short to reach it.
  EXPECT_GT(countNear(5, 110, played), 15) << "loud and played";
  // Keeps five points clear of both ends of the silent second, which spans 120 to 180.
  EXPECT_EQ(countNear(125, 175, played), 0) << "the silent second";
  const QColor background = window.color();
  // The range holds 53 samples, so a single pixel of another colour fails it.
  EXPECT_EQ(countNear(first.right() + 2, first.right() + 55, background), 53) << "nothing past the end";

  // Nothing changed: the next frame writes no node.
  const int before = item->syncs;
  // Nothing has changed, so a pass has to be requested by hand; without it the sync count would
  // not rise and the wait would fail.
  item->update();
  ASSERT_TRUE(until([&] { return item->syncs > before; }));
  for (const auto& block : item->blocks) EXPECT_EQ(block->writes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shots, BlocksWindow,
                         testing::Values(Shot{Appearance::dark, {1512, 982}, "timeline-blocks-dark-1512"},
                                         Shot{Appearance::light, {1512, 982}, "timeline-blocks-light-1512"},
                                         Shot{Appearance::dark, {1180, 700}, "timeline-blocks-dark-1180"},
                                         Shot{Appearance::light, {1180, 700}, "timeline-blocks-light-1180"}));

}  // namespace
}  // namespace Corvane

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Qt takes the graphics API only before the first window's scene graph is set up, so this has to
  // precede the tests.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  ::testing::InitGoogleTest(&argc, argv);
  CorvaneTesting::failOnQmlFaults();
  return RUN_ALL_TESTS();
}
