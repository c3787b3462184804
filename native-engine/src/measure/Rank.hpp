#pragma once
// The value of a given rank in a list, as std::nth_element finds it, without reordering the
// whole of a long list.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cv {

// Order keys: unsigned integers in the order of the values (negative zero below zero).
inline std::uint32_t order_key(float v) {
  const auto u = std::bit_cast<std::uint32_t>(v);
  return (u >> 31) != 0 ? ~u : u | 0x80000000u;
}
inline std::uint64_t order_key(double v) {
  const auto u = std::bit_cast<std::uint64_t>(v);
  return (u >> 63) != 0 ? ~u : u | (std::uint64_t{1} << 63);
}

// Storage that ranking reuses from list to list.
template <class T>
struct RankScratch {
  std::vector<T> values;
  std::vector<std::uint32_t> counts;
};

// The value of rank `k` among `values` in ascending order, as std::nth_element finds it. A long list is first counted
// by the top 16 bits of its values' order keys, and only the values that share the prefix of rank k are ranked. The
// value found is the same (negative and positive zero, which compare equal, may come out
// either way, as they may from nth_element); a list with NaN, which has no order, is ranked
// whole.
template <class T>
T ranked_at(const std::vector<T>& values, std::size_t k, RankScratch<T>& storage) {
  constexpr int shift = static_cast<int>(sizeof(T)) * 8 - 16;
  std::vector<T>& scratch = storage.values;
  if (values.size() >= 65536) {
    std::vector<std::uint32_t>& counts = storage.counts;
    counts.assign(65536, 0);
    bool ordered = true;
    for (const T v : values) {
      ordered &= v == v;
      ++counts[static_cast<std::size_t>(order_key(v) >> shift)];
    }
    if (ordered) {
      std::size_t below = 0, prefix = 0;
      while (below + counts[prefix] <= k) below += counts[prefix++];
      scratch.clear();
      for (const T v : values)
        if (static_cast<std::size_t>(order_key(v) >> shift) == prefix) scratch.push_back(v);
      const std::size_t at = k - below;
      std::nth_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(at), scratch.end());
      return scratch[at];
    }
  }
  scratch.assign(values.begin(), values.end());
  std::nth_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(k), scratch.end());
  return scratch[k];
}

}  // namespace cv
