#pragma once

#include <compare>

namespace Tandry {

// An instant as seconds since 1970-01-01T00:00:00Z, fractions included, as the wire carries it.
struct Date {
  double secondsSince1970 = 0;

  friend auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace Tandry
