/*
 * Paints the still background that the writer copies under every frame: the ground is filled
 * first, because the cover is drawn over it, and `render` runs `draw` on a layer of the full frame
 * size.
 */
#include "EpisodeVideoBase.hpp"

#include "ClipBase.hpp"
#include "ClipText.hpp"
#include "EpisodeVideoWriter.hpp"

#include <CoverRender.hpp>

namespace Corvane {

void EpisodeVideoBase::draw(QPainter& painter) const {
  const QRectF frame(0, 0, EpisodeVideoWriter::width, EpisodeVideoWriter::height);
  painter.fillRect(frame, ClipBase::ground(look.palette, frame));
  ClipBase::cover(painter, QRectF(coverX, coverY, coverSide, coverSide), look,
                  std::vector<double>(CoverRender::bars.begin(), CoverRender::bars.end()));
}

QImage EpisodeVideoBase::render() const {
  return ClipText::layer(QSize(EpisodeVideoWriter::width, EpisodeVideoWriter::height),
                         [&](QPainter& painter) { draw(painter); });
}

}  // namespace Corvane
