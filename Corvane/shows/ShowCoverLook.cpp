#include "ShowCoverLook.hpp"

#include "Brand.hpp"
#include "BrandFonts.hpp"
#include "DesignFonts.hpp"

#include <algorithm>

namespace Corvane {

namespace {

// A palette the text names; midnight for any other text.
QString known(const QString& palette) {
  for (const char* name : {"midnight", "forest", "paper", "oxblood", "graphite"})
    if (palette == QLatin1String(name)) return palette;
  return QStringLiteral("midnight");
}

QString token(const QString& palette, bool deep) {
  QString name = known(palette);
  name[0] = name[0].toUpper();
  // Paper is one flat colour.
  if (deep && name != u"Paper") name += QStringLiteral("Deep");
  return QStringLiteral("cover") + name;
}

}  // namespace

template <typename T>
static void assign(T& field, const T& value, ShowCoverLook* look) {
  if (field == value) return;
  field = value;
  Q_EMIT look->changed();
}

void ShowCoverLook::setSize(double size) { assign(size_, size, this); }
void ShowCoverLook::setPalette(const QString& palette) { assign(palette_, palette, this); }
void ShowCoverLook::setArtwork(bool artwork) { assign(artwork_, artwork, this); }
void ShowCoverLook::setRounded(bool rounded) { assign(rounded_, rounded, this); }
void ShowCoverLook::setFont(int font) { assign(font_, font, this); }

double ShowCoverLook::showSize() const { return std::max(0.05 * size_, 6.0); }
double ShowCoverLook::barWidth() const { return std::max(0.008 * size_, 1.0); }
double ShowCoverLook::barHeight(double value) const { return std::max(value * 0.05 * size_, 2.0); }

QString ShowCoverLook::ink() const {
  if (artwork_) return QStringLiteral("coverText");
  return known(palette_) == u"paper" ? QStringLiteral("coverInk") : QStringLiteral("coverText");
}

QString ShowCoverLook::groundFrom() const { return token(palette_, false); }
QString ShowCoverLook::groundTo() const { return token(palette_, true); }

QString ShowCoverLook::family() const {
  (void)BrandFonts::registered();
  const auto& fonts = Brand::allFonts();
  const Brand::Font font = font_ >= 0 && font_ < int(fonts.size()) ? fonts[std::size_t(font_)] : Brand::Font::inter;
  // The design typeface is registered here under its own family name.
  return font == Brand::Font::inter ? DesignFonts::systemFamily() : Corvane::family(font);
}

}  // namespace Corvane

#include "moc_ShowCoverLook.cpp"
