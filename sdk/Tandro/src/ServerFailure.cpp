/*
 * Finds a whole number under a key in the failure's detail entries, taking the first usable one.
 */
#include "Tandro/ServerFailure.hpp"

#include <cmath>
#include <limits>

namespace Tandro {

std::optional<std::int64_t> ServerFailure::detailInt(const std::string& key) const {
  for (const auto& entry : details) {
    auto object = entry.objectValue();
    if (!object) continue;
    auto found = object->find(key);
    if (found == object->end()) continue;
    if (auto whole = found->second.intValue()) return *whole;
    if (auto number = found->second.doubleValue()) {
      if (std::isnan(*number)) continue;
      double cut = std::trunc(*number);
      // Casting a double beyond the range is undefined, so it is clamped first: 1e19 gives the
      // largest value, while -2.9 is cut to -2.
      if (cut >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
      if (cut < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(cut);
    }
  }
  return std::nullopt;
}

}  // namespace Tandro
