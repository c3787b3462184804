#pragma once

#include "Appearance.hpp"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Corvane {

// The colour sets shipped in the program's resources (colors.json): every set and every
// platform colour with its light and dark value. Read once per process.
class ColorCatalogue {
 public:
  static const ColorCatalogue& shared();

  std::optional<QColor> set(const QString& name, Appearance appearance) const;
  std::optional<QColor> platform(const QString& name, Appearance appearance) const;
  QStringList setNames() const { return order_; }

 private:
  struct Pair {
    QColor light;
    QColor dark;
  };
  ColorCatalogue();
  QHash<QString, Pair> sets_;
  QHash<QString, Pair> platform_;
  QStringList order_;
};

}  // namespace Corvane
