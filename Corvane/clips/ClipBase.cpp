/*
 * Paints the layer of a clip frame that stays the same from frame to frame. draw() fills the frame
 * with the palette's gradient, lets slot() paint the picture area under a clip, then adds the
 * credit where the layout keeps it out of the column; render() runs the same drawing into an image
 * of the frame's size. The static helpers need no ClipBase, so other painters can share the
 * ground, the cover and the fill.
 */
#include "ClipBase.hpp"

#include "ClipCredit.hpp"
#include "ClipText.hpp"

#include <CoverArt.hpp>
#include <ShowCoverPainter.hpp>

#include <cmath>

#include <QPainterPath>

namespace Corvane {

using Behind = VezuveVor::Moment::Behind;

QLinearGradient ClipBase::ground(Palette palette, const QRectF& area) {
  const auto tokens = Palettes::tokens(palette);
  QLinearGradient gradient(area.topLeft(), area.bottomRight());
  // The light appearance is fixed, so the ground does not change with the app's dark theme.
  gradient.setColorAt(0, coverColour(tokens.from, Appearance::light));
  gradient.setColorAt(1, coverColour(tokens.to, Appearance::light));
  return gradient;
}

ShowCoverPicture ClipBase::picture(const ClipRender::Look& look, bool rounded, std::vector<double> bars) {
  ShowCoverPicture picture;
  picture.title = look.title;
  picture.show = look.show;
  picture.number = look.number;
  picture.palette = QString::fromUtf8(Palettes::rawValue(look.palette).data());
  picture.font = ShowCoverPainter::fontIndex(rawValue(look.font).toStdString());
  if (look.photo) picture.photo = *look.photo;
  if (look.artwork) picture.artwork = *look.artwork;
  picture.rounded = rounded;
  picture.bars = std::move(bars);
  return picture;
}

void ClipBase::cover(QPainter& painter, const QRectF& slot, const ClipRender::Look& look, std::vector<double> bars) {
  // The cover is rendered as a square image, so its side is rounded to whole pixels and kept at 1
  // or more: a slot 719.6 wide gives 720. The slot's height plays no part.
  const int side = std::max(1, static_cast<int>(std::lround(slot.width())));
  painter.drawImage(QRectF(slot.topLeft(), QSizeF(side, side)),
                    ShowCoverPainter::render(picture(look, true, std::move(bars)), side));
}

void ClipBase::fill(QPainter& painter, const QImage& image, const QRectF& target) {
  // An empty image would make the scale below divide by zero.
  if (image.width() < 1 || image.height() < 1) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(target, 0.05 * target.width(), 0.05 * target.width());
  painter.setClipPath(clip, Qt::IntersectClip);
  // The larger ratio covers the target in both directions, and the clip cuts what runs over. An
  // image of 1920 by 1080 in a target of 720 by 720 has the ratios 0.375 and 0.667, so it is drawn
  // 1280 by 720 and loses 280 at each side.
  const double scale = std::max(target.width() / image.width(), target.height() / image.height());
  const QSizeF size(image.width() * scale, image.height() * scale);
  painter.drawImage(QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
  painter.restore();
}

void ClipBase::slot(QPainter& painter, const QRectF& slot) const {
  switch (behind) {
    case Behind::cover:
      cover(painter, slot, look);
      break;
    case Behind::photo:
      if (look.photo && !look.photo->isNull()) {
        // Fitted within the slot's width and 0.92 of its height, standing on its bottom edge.
        const QSizeF room(slot.width(), 0.92 * slot.height());
        // In a slot of 720 by 720 the room is 720 by 662.4. A photo of 1000 by 2000 becomes 331.2
        // by 662.4 and leaves 57.6 free above it.
        const QSizeF size = QSizeF(look.photo->size()).scaled(room, Qt::KeepAspectRatio);
        const QRectF at(slot.center().x() - size.width() / 2, slot.bottom() - size.height(), size.width(),
                        size.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(at, *look.photo);
        painter.restore();
      }
      break;
    case Behind::video:
    case Behind::waveform:
      break;  // the frame writer draws the picture or the bars here
    case Behind::scenes:
      // Scenes without art fall back to the cover, so the slot still has a picture.
      if (look.sceneArt && !look.sceneArt->isNull())
        fill(painter, *look.sceneArt, slot);
      else
        cover(painter, slot, look);
      break;
  }
}

void ClipBase::draw(QPainter& painter) const {
  const QRectF frame(0, 0, layout.width, layout.height);
  painter.fillRect(frame, ground(look.palette, frame));
  painter.save();
  // Keeps the picture inside the slot. It has to be lifted again before the credit, which stands
  // outside the slot and would be cut away.
  painter.setClipRect(layout.slot, Qt::IntersectClip);
  slot(painter, layout.slot);
  painter.restore();
  if (!layout.creditInColumn) {
    // The credit starts 40 to the right of the slot and ends 90 before the frame's edge. In the
    // square layout the slot ends at 490, so x is 530 and the width is 1080 - 490 - 40 - 90 = 460.
    const double x = layout.slot.right() + 40;
    ClipCredit{look, layout.creditSize, 2}.draw(
        painter, QRectF(x, layout.slot.top(), layout.width - layout.slot.right() - 40 - 90, layout.slot.height()),
        Qt::AlignBottom);
  }
}

QImage ClipBase::render() const {
  return ClipText::layer(QSize(layout.width, layout.height), [&](QPainter& painter) { draw(painter); });
}

}  // namespace Corvane
