/*
 * Keeps the current light or dark appearance and mirrors the colour catalogue into a property map
 * that QML binds to. Switching the appearance refills the map before darkChanged goes out, so
 * handlers of the signal already read the new colours. One process-wide instance serves C++
 * callers and QML alike.
 */
#include "Theme.hpp"

#include "Color.hpp"
#include "ColorCatalogue.hpp"
#include "Tone.hpp"

#include <QQmlEngine>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Corvane {

Theme::Theme(QObject* parent) : QObject(parent) {
  // The map is a plain member, so the QML engine must not take it over and delete it.
  QQmlEngine::setObjectOwnership(&colors_, QQmlEngine::CppOwnership);
  fill();
}

Theme* Theme::shared() {
  static Theme* theme = new Theme;  // lives as long as the process
  return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) {
  Theme* theme = shared();
  // An engine owns what a singleton factory returns unless told otherwise, and would delete the
  // shared instance along with itself.
  QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
  return theme;
}

void Theme::setDark(bool dark) {
  const auto appearance = dark ? Appearance::dark : Appearance::light;
  if (appearance == appearance_) return;
  appearance_ = appearance;
  fill();
  Q_EMIT darkChanged();
}

void Theme::fill() {
  const auto& catalogue = ColorCatalogue::shared();
  // The changed colours go into the map at once: one at a time, each new key made the map's type
  // again, which took the studio's start about 4 ms before its first frame.
  QVariantHash changed;
  for (const auto& name : catalogue.setNames()) {
    const QVariant value = catalogue.set(name, appearance_).value_or(QColor(Qt::transparent));
    // A name not yet in the map gives an invalid variant, which differs from every colour, so the
    // first fill takes them all.
    if (colors_.value(name) != value) changed.insert(name, value);
  }
  // "AccentColor" is reached as `accent`.
  changed.insert(u"accent"_s, catalogue.set(u"AccentColor"_s, appearance_).value_or(QColor(Qt::transparent)));
  colors_.insert(changed);
}

QColor Theme::design(const QString& token) const { return Color::design(token, appearance_); }

QVariantMap Theme::toneColors(const QString& tone, bool dark) const {
  const auto appearance = dark ? Appearance::dark : Appearance::light;
  // An unknown tone name draws as neutral.
  const auto colours = Tones::tagColors(Tones::fromRaw(tone).value_or(Tone::neutral));
  const auto& catalogue = ColorCatalogue::shared();
  auto colour = [&](const QString& set) { return catalogue.set(set, appearance).value_or(QColor(Qt::transparent)); };
  return {{u"background"_s, colour(colours.background)},
          {u"icon"_s, colour(colours.icon)},
          {u"text"_s, colour(colours.text)}};
}

QStringList Theme::toneNames() const {
  QStringList names;
  for (const Tone tone : Tones::all) names.append(Tones::rawValue(tone));
  return names;
}

QStringList Theme::colorNames() const { return ColorCatalogue::shared().setNames(); }

double Theme::trackedFraction(const QVariant& value) {
  bool ok = false;
  const double fraction = value.isValid() && !value.isNull() ? value.toDouble(&ok) : 0.0;
  // Text that is no number leaves ok false and counts as 0; of the finite numbers, 1.7 becomes 1
  // and -0.2 becomes 0.
  if (!ok || !std::isfinite(fraction)) return 0.0;
  return std::clamp(fraction, 0.0, 1.0);
}

}  // namespace Corvane

#include "moc_Theme.cpp"
