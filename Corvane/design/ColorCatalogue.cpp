/*
 * Loads the shipped colour sets and platform colours from one JSON resource and answers lookups by
 * name and appearance. The first call to shared() builds the one instance; after that the tables
 * are only read, so lookups take no lock. A missing resource or an unreadable colour ends the
 * program during loading, while an unknown name in a lookup is an ordinary empty result.
 */
#include "ColorCatalogue.hpp"

#include "Color.hpp"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace Corvane {

const ColorCatalogue& ColorCatalogue::shared() {
  static const ColorCatalogue catalogue;  // thread-safe one-time initialisation
  return catalogue;
}

ColorCatalogue::ColorCatalogue() {
  QFile file(QStringLiteral(":/Corvane/Design/colors.json"));
  if (!file.open(QIODevice::ReadOnly)) qFatal("The colour catalogue is missing from the program's resources.");
  const auto doc = QJsonDocument::fromJson(file.readAll()).object();
  // Both groups have the same shape; only the sets pass an order list, since setNames() leaves out
  // platform colours.
  auto read = [](const QJsonObject& group, QHash<QString, Pair>& into, QStringList* order) {
    for (auto it = group.begin(); it != group.end(); ++it) {
      const auto entry = it.value().toObject();
      const auto light = Color::literal(entry.value(QStringLiteral("light")).toString());
      const auto dark = Color::literal(entry.value(QStringLiteral("dark")).toString());
      if (!light || !dark) qFatal("The colour set %s has no readable light and dark value.", qPrintable(it.key()));
      into.insert(it.key(), Pair{*light, *dark});
      // QJsonObject iterates by sorted key, so setNames() is sorted by name, whatever the order in
      // the JSON text.
      if (order) order->append(it.key());
    }
  };
  read(doc.value(QStringLiteral("sets")).toObject(), sets_, &order_);
  read(doc.value(QStringLiteral("platform")).toObject(), platform_, nullptr);
}

std::optional<QColor> ColorCatalogue::set(const QString& name, Appearance appearance) const {
  const auto it = sets_.constFind(name);
  if (it == sets_.cend()) return std::nullopt;
  return appearance == Appearance::dark ? it->dark : it->light;
}

std::optional<QColor> ColorCatalogue::platform(const QString& name, Appearance appearance) const {
  const auto it = platform_.constFind(name);
  if (it == platform_.cend()) return std::nullopt;
  return appearance == Appearance::dark ? it->dark : it->light;
}

}  // namespace Corvane
