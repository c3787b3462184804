/*
 * Gives the clip layers their fonts, ink colour, transparent drawing surfaces and broken lines of
 * text.
 */
#include "ClipText.hpp"

#include "ClipRender.hpp"

#include <BrandFonts.hpp>

#include <QFontMetricsF>
#include <QTextLayout>

namespace Corvane::ClipText {

// Works on a copy, so the shared style keeps its own size and family. Without a brand font the
// style's family stays.
QFont font(const TextStyle& style, std::optional<Brand::Font> brand, double size) {
  TextStyle sized = style;
  if (brand) sized.family = BrandFonts::drawn(*brand);
  sized.size = size;
  return sized.layerFont();
}

QColor ink(Palette palette) {
  const VideoFile::Ink ink = ClipRender::ink(palette);
  return QColor::fromRgbF(float(ink.red), float(ink.green), float(ink.blue));
}

QImage layer(QSize size, const std::function<void(QPainter&)>& draw) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A painter cannot start on a null image, so draw is not called and the caller must check the
  // result.
  if (image.isNull()) return image;
  // A new QImage holds uninitialised pixels, so it must be cleared before anything is painted.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  draw(painter);
  return image;
}

std::vector<QString> lines(const QString& text, const QFont& font, double width, int most) {
  std::vector<QString> lines;
  if (text.isEmpty() || most < 1) return lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // With most = 2, the second line takes all the text from its start on and is shortened to the
    // width with an ellipsis. With most = 1 that happens to the whole text.
    if (int(lines.size()) == most - 1) {
      // The last line allowed takes the rest, elided.
      const QString rest = text.mid(line.textStart());
      lines.push_back(QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width));
      break;
    }
    lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

}  // namespace Corvane::ClipText
