// The package stage's picture work, timed in one process; cover_compare.sh runs it beside
// libjpeg-turbo's own tools on the same pixels and files and prints the ratios.
//
//   CoverBench cover OUT.ppm      a 3000 x 3000 cover drawn, then encoded at quality 0.88; the
//                                 drawn pixels written as PPM for cjpeg
//   CoverBench read PHOTO         the photo read at 2400 pixels on its longest side
//   CoverBench cutout PHOTO       the subjects cut out of the photo (read, cut, PNG)
//
// Each prints "NAME MILLISECONDS" lines, the best of several runs.
#include "CoverPhoto.hpp"
#include "CoverRender.hpp"
#include "ShowCoverPainter.hpp"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

using namespace Corvane;

namespace {

double best(int runs, const std::function<void()>& work) {
  double fastest = std::numeric_limits<double>::max();
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
  }
  return fastest;
}

int cover(const char* out) {
  ShowCoverPicture picture;
  picture.title = QStringLiteral("A very long goodbye to the old studio");
  picture.show = QStringLiteral("The Night Shift");
  picture.number = QStringLiteral("EP 12");
  picture.palette = QStringLiteral("forest");
  picture.rounded = false;
  picture.bars.assign(CoverRender::bars.begin(), CoverRender::bars.end());
  QImage drawn;
  const double draw = best(5, [&] { drawn = ShowCoverPainter::render(picture, 3000); });
  std::optional<QByteArray> jpeg;
  const double encode = best(5, [&] { jpeg = CoverRender::jpeg(drawn, 0.88); });
  if (!jpeg) return 1;
  QFile ppm(QString::fromLocal8Bit(out));
  if (!ppm.open(QIODevice::WriteOnly)) return 1;
  ppm.write("P6\n3000 3000\n255\n");
  const QImage rgb = drawn.convertToFormat(QImage::Format_RGB888);
  for (int y = 0; y < rgb.height(); ++y) ppm.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), 3 * 3000);
  std::printf("draw %.1f\nencode %.1f\n", draw, encode);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: CoverBench cover OUT.ppm | read PHOTO | cutout PHOTO\n");
    return 2;
  }
  const QString command = QString::fromLocal8Bit(argv[1]);
  const QString file = QString::fromLocal8Bit(argv[2]);
  if (command == u"cover") return cover(argv[2]);
  if (command == u"read") {
    std::optional<QImage> read;
    const double time = best(5, [&] { read = CoverPhoto::read(file, 2400); });
    if (!read) return 1;
    std::printf("read %.1f %dx%d\n", time, read->width(), read->height());
    return 0;
  }
  if (command == u"cutout") {
    bool kept = false;
    const double time = best(2, [&] {
      const auto reading = CoverPhoto::read(file, 2400);
      const auto cut = reading ? CoverPhoto::cut(*reading) : std::unexpected(CoverPhoto::Failure::unreadable);
      kept = cut && CoverRender::png(*cut).has_value();
    });
    std::printf("cutout %.1f %s\n", time, kept ? "kept" : "nothing");
    return kept ? 0 : 1;
  }
  return 2;
}
