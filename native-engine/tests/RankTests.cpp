// Ranking a long list through its order keys finds the value nth_element finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "measure/Rank.hpp"

namespace {

template <class T>
T nth(std::vector<T> values, std::size_t k) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
  return values[k];
}

template <class T>
void expectSameRanks(const std::vector<T>& values, bool unordered) {
  cv::RankScratch<T> scratch;
  const std::size_t n = values.size();
  for (std::size_t k : {std::size_t{0}, n / 5, n / 2, n / 2 + 1, n - 1}) {
    const T ours = cv::ranked_at(values, k, scratch);
    const T theirs = nth(values, k);
    if (unordered)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(ours)),
                std::bit_cast<std::uint64_t>(static_cast<double>(theirs)))
          << k;
    else
      EXPECT_EQ(ours, theirs) << k;
  }
}

template <class T>
std::vector<T> list(std::size_t n, unsigned seed, int kind) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> normal(0, 1);
  std::vector<T> v(n);
  for (auto& x : v) {
    switch (kind) {
      case 0:  // spread values
        x = static_cast<T>(normal(rng) * 1e3);
        break;
      case 1:  // a few values, many ties, both zeros
        x = static_cast<T>(static_cast<int>(rng() % 7) - 3) * static_cast<T>(0.5);
        if (x == 0 && rng() % 2) x = -x;
        break;
      default:  // magnitudes of every size and the infinities
        x = static_cast<T>(std::ldexp(normal(rng), static_cast<int>(rng() % 200) - 100));
        if (rng() % 1000 == 0) x = rng() % 2 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity();
        break;
    }
  }
  return v;
}

}  // namespace

TEST(Rank, LongListsRankAsNthElementDoes) {
  for (std::size_t n : {std::size_t{1000}, std::size_t{65536}, std::size_t{200001}})
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(testing::Message() << n << " kind " << kind);
      expectSameRanks(list<float>(n, 7u + static_cast<unsigned>(kind), kind), false);
      expectSameRanks(list<double>(n, 9u + static_cast<unsigned>(kind), kind), false);
    }
  // With NaN there is no order: the list is ranked whole, as nth_element alone ranks it.
  auto withNaN = list<float>(100000, 3, 0);
  withNaN[777] = std::nanf("");
  expectSameRanks(withNaN, true);
}
