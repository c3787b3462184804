#pragma once

#include <QVariant>
#include <optional>

namespace Corvane {

// The width rule of a component: exactly a width, a flexible width between optional bounds, the
// natural width, or all the width offered.
struct LayoutSize {
  enum class Kind { fixed, range, hug, fill };
  Kind kind = Kind::hug;
  double width = 0;                       // fixed
  std::optional<double> min, ideal, max;  // range

  static LayoutSize fixed(double width) { return {Kind::fixed, width, {}, {}, {}}; }
  static LayoutSize range(std::optional<double> min, std::optional<double> ideal, std::optional<double> max) {
    return {Kind::range, 0, min, ideal, max};
  }
  static LayoutSize hug() { return {}; }
  static LayoutSize fill() { return {Kind::fill, 0, {}, {}, {}}; }

  // From a view's value: "hug", "fill", a number (fixed), or {fixed: w} / {min, ideal, max};
  // nothing or anything else is hug.
  static LayoutSize fromVariant(const QVariant& value);

  // The width given the content's natural width and the width offered by the container (none
  // when the container offers nothing, as when laying out by implicit sizes).
  double resolve(double natural, std::optional<double> offered) const;
};

}  // namespace Corvane
