/*
 * Builds the reading; only the presence of the state counts, so an unselected element keeps its
 * value.
 */
#include "ReadAsOne.hpp"

namespace Corvane {

ReadAsOne ReadAsOne::of(const QString& label, const std::optional<QString>& value, std::optional<bool> selected) {
  ReadAsOne read{label, std::nullopt, selected};
  if (selected) read.value = value;
  return read;
}

}  // namespace Corvane
