// reference_cover's picture work on one file, as a whole process: the picture read as a 192-pixel
// thumbnail and measured, then read again as a 768-pixel thumbnail and encoded as JPEG at quality
// 0.8, written to the second argument. reference_cover_compare.sh times it against
// `convert -auto-orient -thumbnail 768x768 -quality 80` on the same 6000 x 4000 photograph, with
// the peak memory of each. Goal: at most the time of the convert run.
#include "CoverFeel.hpp"
#include "CoverPhoto.hpp"
#include "CoverRender.hpp"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: ReferenceCoverBench PICTURE OUT.jpg\n");
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  const auto small = Corvane::CoverPhoto::read(file, 192);
  const auto feel = small ? Corvane::CoverFeel::read(*small) : std::nullopt;
  if (!feel) return 1;
  const auto large = Corvane::CoverPhoto::read(file, 768);
  const auto jpeg = large ? Corvane::CoverRender::jpeg(*large, 0.8) : std::nullopt;
  if (!jpeg) return 1;
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly) || out.write(*jpeg) != jpeg->size()) return 1;
  std::printf("%s\n", feel->description().toUtf8().constData());
  return 0;
}
