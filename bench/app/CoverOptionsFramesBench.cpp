// The package stage's cover options at 1512 x 982 with 12 looks (the brand look, its three
// palettes, and eight stored looks, five over 2400-pixel artwork) and the photo: another look
// chosen every tenth frame as a tile's click does, for SECONDS (5 unless given), measured by the
// frame-timing monitor beside the 16.7 ms of a 60 Hz frame (FrameRun). Beside it, whether every
// picture was decoded once: the images the looks hand the tiles stay the same images (the same
// cache keys) through every switch. Run it under Xvfb:
//   Corvane/testing/under-xvfb.sh build/bench/app/bench-cover-options-frames [SECONDS]
#include "FakeOutputEpisode.hpp"
#include "FrameRun.hpp"
#include "OpenEpisode.hpp"
#include "PackageData.hpp"
#include "StudioSetup.hpp"


#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>


using namespace Corvane;
using namespace Qt::StringLiterals;
namespace fs = std::filesystem;

namespace {

// A 2400-pixel picture with detail enough that its JPEG is of a photograph's size.
bool writePicture(const QString& file, int seed, bool alpha) {
  QImage image(2400, 2400, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  image.fill(alpha ? Qt::transparent : QColor(20, 20, 30));
  QPainter painter(&image);
  QLinearGradient ground(0, 0, 2400, 2400);
  ground.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 160, 220));
  ground.setColorAt(1, QColor::fromHsv((seed * 47 + 120) % 360, 200, 90));
  if (alpha)
    painter.setBrush(ground), painter.setPen(Qt::NoPen), painter.drawEllipse(400, 300, 1600, 2100);
  else
    painter.fillRect(image.rect(), ground);
  for (int i = 0; i < 400; ++i) {
    painter.setPen(QPen(QColor::fromHsv((seed * 31 + i * 7) % 360, 120, 200, 90), 6));
    painter.drawLine((i * 97 + seed * 13) % 2400, (i * 53) % 2400, (i * 31 + 700) % 2400, (i * 71 + seed) % 2400);
  }
  painter.end();
  return image.save(file, alpha ? "PNG" : "JPG", 88);
}

std::vector<qint64> keys(const PackageData& stage) {
  std::vector<qint64> shown;
  for (const QVariant& look : stage.looks()) shown.push_back(look.toMap()[u"artwork"_s].value<QImage>().cacheKey());
  shown.push_back(stage.photo().cacheKey());
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const double seconds = FrameRun::seconds(argc, argv);
  QTemporaryDir dir;
  const fs::path url = fs::path(dir.path().toStdString()) / "e.corvane";
  using namespace VezuveVor;
  Episode episode = Episode::makeNew("The cover with twelve looks", 0, 1);
  episode.sound.reset();
  const char* palettes[] = {"midnight", "forest", "paper", "oxblood", "graphite"};
  const char* fonts[] = {"Inter", "Archivo", "Fraunces", "Anton", "Montserrat", "Space Grotesk", "Instrument Serif", "Bricolage Grotesque"};
  for (int i = 0; i < 8; ++i) {
    CoverLook look{palettes[i % 5], fonts[i], std::nullopt};
    if (i < 5) look.artwork = "media/art-" + std::to_string(i) + ".jpg";
    episode.packaging.covers.push_back(look);
  }
  episode.packaging.cover = episode.packaging.covers[0];
  episode.packaging.photo = "media/photo.png";
  if (!EpisodePackage::create(url, episode)) return 1;
  const QDir media(QString::fromStdString((url / "media").string()));
  QDir().mkpath(media.path());
  for (int i = 0; i < 5; ++i)
    if (!writePicture(media.filePath(u"art-%1.jpg"_s.arg(i)), i, false)) return 1;
  if (!writePicture(media.filePath(u"photo.png"_s), 9, true)) return 1;

  const auto open = FrameRun::openEpisode(url);
  if (!open) return 1;
  StudioSetup setup(dir.path(), nullptr);
  PackageData stage(open, &setup, 1);
  const int looks = int(stage.looks().size());
  const auto before = keys(stage);

  auto shown = FrameRun::show(u"import Corvane.Package"_s,
                              u"    CoverOptions { x: 24; y: 24; width: 620; stage: shown.stage }"_s,
                              {{u"stage"_s, QVariant::fromValue<QObject*>(&stage)}}, {1512, 982});
  if (!shown.window) return 1;
  QTest::qWait(1000);
  std::printf("cover options: %d looks, 5 over artwork, with the photo\n", looks);

  const auto standing = FrameRun::still(shown.window, seconds);
  FrameRun::print("the window standing still, redrawn every frame", standing);

  int next = 0;
  int switches = 0;
  const auto switching = FrameRun::run(shown.window, seconds, [&](std::int64_t frame) {
    if (frame % 10 != 0) return;
    next = (next + 1) % looks;
    stage.chooseLook(next);
    ++switches;
  });
  FrameRun::print("choosing another look every tenth frame", switching, &standing);
  std::printf("  %d switches; the pictures were decoded once: %s\n", switches, keys(stage) == before ? "yes" : "no");
  return 0;
}
