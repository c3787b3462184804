#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace Corvane {

// The case of a closed list whose raw value is exactly `raw`, or none.
template <typename Cases, typename Name>
auto fromRawValue(const Cases& cases, QStringView raw, Name name) -> std::optional<typename Cases::value_type> {
  for (const auto value : cases)
    if (name(value) == raw) return value;
  return std::nullopt;
}

}  // namespace Corvane
