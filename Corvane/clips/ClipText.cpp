#include "ClipText.hpp"

#include "ClipRender.hpp"

#include <BrandFonts.hpp>
#include <CoverArt.hpp>
#include <DesignFonts.hpp>

#include <QFontMetricsF>
#include <QTextLayout>

namespace Corvane::ClipText {

QFont font(const TextStyle& style, std::optional<Brand::Font> brand, double size) {
  (void)BrandFonts::registered();
  TextStyle sized = style;
  if (brand) sized.family = *brand == Brand::Font::inter ? DesignFonts::systemFamily() : family(*brand);
  sized.size = size;
  return sized.layerFont();
}

QLinearGradient ground(Palette palette, const QRectF& area) {
  const auto tokens = Palettes::tokens(palette);
  QLinearGradient gradient(area.topLeft(), area.bottomRight());
  gradient.setColorAt(0, coverColour(tokens.from, Appearance::light));
  gradient.setColorAt(1, coverColour(tokens.to, Appearance::light));
  return gradient;
}

QColor ink(Palette palette) {
  const VideoFile::Ink ink = ClipRender::ink(palette);
  return QColor::fromRgbF(float(ink.red), float(ink.green), float(ink.blue));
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
