#pragma once
// Order statistics by selection: the element of a given rank of a list, without sorting it all.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace cv {

// Index fraction × (count − 1), rounded to the nearest integer with halves away from zero.
inline std::size_t rank_of(double fraction, std::size_t count) {
  if (count == 0) return 0;
  double index = std::round(fraction * static_cast<double>(count - 1));
  if (!(index >= 0)) return 0;
  if (index >= static_cast<double>(count - 1)) return count - 1;
  return static_cast<std::size_t>(index);
}

// The value of rank `index` in ascending order; reorders `values`.
template <class T>
T select_rank(std::vector<T>& values, std::size_t index) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

}  // namespace cv
