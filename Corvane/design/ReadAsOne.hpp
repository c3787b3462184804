#pragma once

#include <QString>
#include <optional>

namespace Corvane {

// How a composed view reads as one accessibility element: always its label; a value and the
// selected state only for a selectable element (a value without a selected state is not read).
struct ReadAsOne {
  QString name;
  std::optional<QString> value;
  std::optional<bool> selected;  // none: not a selectable element

  static ReadAsOne of(const QString& label, const std::optional<QString>& value, std::optional<bool> selected);
};

}  // namespace Corvane
