// The cover's words beside a photo's person, never over them, and the check of what lies under the
// title: a person cut out (a light figure on a transparent ground) and a light artwork.
#include "ShowCoverLook.hpp"
#include "ShowCoverPainter.hpp"

#include <QPainter>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// A person cut out: a head and shoulders in a light grey, transparent around them.
QImage person() {
  QImage image(400, 448, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(236, 236, 236));
  painter.drawEllipse(QRectF(120, 20, 160, 200));   // the face
  painter.drawRoundedRect(QRectF(20, 230, 360, 240), 80, 80);  // the shoulders
  return image;
}

ShowCoverPicture picture(QString title) {
  ShowCoverPicture made;
  made.title = std::move(title);
  made.show = u"Night Shift"_s;
  made.number = u"EP 12"_s;
  made.photo = person();
  made.rounded = false;
  made.bars = {0.3, 0.6, 1.0, 0.5};
  return made;
}

}  // namespace

TEST(ShowCoverPainter, TheWordsKeepOffThePersonOnEveryCoverSize) {
  for (const QString& title : {u"Kitchen radio"_s, u"Making radio at home in a cupboard"_s}) {
    for (const int side : {55, 300, 1280, 3000}) {
      ShowCoverPicture words = picture(title);
      ShowCoverPicture none = words;
      none.title.clear();
      none.show.clear();
      none.number.clear();
      none.bars.clear();
      const QImage with = ShowCoverPainter::render(words, side);
      const QImage without = ShowCoverPainter::render(none, side);
      // Where the person stands on the cover: every pixel there is as the photo alone draws it.
      ShowCoverLook look;
      look.setSize(side);
      const double width = std::min(look.photoWidth(), look.photoHeight() * 400.0 / 448.0);
      const QRectF figure(side - look.photoTrailing() - width, side - width * 448.0 / 400.0, width, width * 448.0 / 400.0);
      const QImage shown = words.photo.scaled(figure.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      long covered = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
          if (qAlpha(shown.pixel(x, y)) < 250) continue;
          const QPoint at(int(figure.left()) + x, int(figure.top()) + y);
          if (!QRect(0, 0, side, side).contains(at)) continue;
          if (with.pixel(at) != without.pixel(at)) ++covered;
        }
      EXPECT_EQ(covered, 0) << title.toStdString() << " at " << side;
      EXPECT_FALSE(ShowCoverPainter::titleArea(words, look).intersects(figure)) << title.toStdString() << " at " << side;
      EXPECT_DOUBLE_EQ(ShowCoverPainter::hardToRead(words, side), 0) << title.toStdString() << " at " << side;
    }
  }
}

TEST(ShowCoverPainter, TheReadabilityCheckLooksAtWhatLiesUnderTheTitle) {
  ShowCoverPicture plain;
  plain.title = u"Kitchen radio"_s;
  EXPECT_DOUBLE_EQ(ShowCoverPainter::hardToRead(plain, 55), 0) << "light words on the midnight ground";
  // Light words on a light artwork whose scrim does not reach their place.
  ShowCoverPicture light = plain;
  light.artwork = QImage(64, 64, QImage::Format_RGB32);
  light.artwork.fill(QColor(250, 250, 250));
  EXPECT_GT(ShowCoverPainter::hardToRead(light, 55), 0.05);
  ShowCoverPicture untitled;
  EXPECT_DOUBLE_EQ(ShowCoverPainter::hardToRead(untitled, 55), 0);
}
