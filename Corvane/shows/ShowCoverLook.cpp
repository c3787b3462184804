/*
 * Turns a side length, palette, font index and two flags into the measures and colour tokens of a
 * cover. Nothing derived is stored: each value is worked out when asked for, and the setters
 * signal `changed` so that bindings read it again.
 */
#include "ShowCoverLook.hpp"

#include "Brand.hpp"
#include "BrandFonts.hpp"
#include "Palette.hpp"

#include <algorithm>

namespace Corvane {

namespace {

Palettes::Tokens tokensOf(const QString& palette) { return Palettes::tokens(Palettes::drawn(palette.toStdString())); }

QString text(std::string_view token) { return QString::fromLatin1(token.data(), qsizetype(token.size())); }

}  // namespace

template <typename T>
static void assign(T& field, const T& value, ShowCoverLook* look) {
  // Setting an equal value stays silent, so bindings are not run again for nothing.
  if (field == value) return;
  field = value;
  Q_EMIT look->changed();
}

void ShowCoverLook::setSize(double size) { assign(size_, size, this); }
void ShowCoverLook::setPalette(const QString& palette) { assign(palette_, palette, this); }
void ShowCoverLook::setArtwork(bool artwork) { assign(artwork_, artwork, this); }
void ShowCoverLook::setRounded(bool rounded) { assign(rounded_, rounded, this); }
void ShowCoverLook::setFont(int font) { assign(font_, font, this); }

// The floor takes over below a side of 120: at 100 the fraction gives 5, and 6 is used.
double ShowCoverLook::showSize() const { return std::max(0.05 * size_, 6.0); }
double ShowCoverLook::barWidth() const { return std::max(0.008 * size_, 1.0); }
// A level of 0.5 at side 200 gives 5; a level of zero still gives a bar 2 high.
double ShowCoverLook::barHeight(double value) const { return std::max(value * 0.05 * size_, 2.0); }

QString ShowCoverLook::ink() const {
  // Words on a background picture stand in light text over its scrim.
  if (artwork_) return QStringLiteral("coverText");
  return text(tokensOf(palette_).ink);
}

QString ShowCoverLook::groundFrom() const { return text(tokensOf(palette_).from); }
QString ShowCoverLook::groundTo() const { return text(tokensOf(palette_).to); }

QString ShowCoverLook::family() const {
  const auto& fonts = Brand::allFonts();
  // An index outside the list, negative ones included, falls back to Inter instead of reading past
  // the end.
  return BrandFonts::drawn(font_ >= 0 && font_ < int(fonts.size()) ? fonts[std::size_t(font_)] : Brand::Font::inter);
}

}  // namespace Corvane

#include "moc_ShowCoverLook.cpp"
