/*
 * Checks the soft limit worked out from a soft and hard pair; nullopt means leave it alone.
 */
#include "FileLimit.hpp"

#include <QList>
#include <gtest/gtest.h>

using namespace Corvane;

TEST(FileLimit, RaisesTheSoftLimitNeverLowers) {
  struct Case {
    std::uint64_t soft, hard;
    std::optional<std::uint64_t> raised;
  };
  const std::uint64_t unlimited = ~std::uint64_t{0};
  // 256 rises to 10240, or to a hard limit below that, such as 4096.
  const QList<Case> cases{
      {256, 4096, 4096},       {1024, 524288, 10240},      {10240, 524288, std::nullopt}, {65536, 524288, std::nullopt},
      {256, unlimited, 10240}, {4096, 4096, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FileLimit::raisedSoft(c.soft, c.hard), c.raised) << c.soft << " " << c.hard;
}
