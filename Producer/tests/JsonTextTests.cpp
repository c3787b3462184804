#include "JsonText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(int depth, const std::string& inner = "1") {
  return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

}  // namespace

TEST(JsonText, NestingIsLimitedOutsideStringsOnly) {
  using Producer::json::maxDepth;
  using Producer::json::parse;
  EXPECT_TRUE(parse(nested(maxDepth)));
  EXPECT_FALSE(parse(nested(maxDepth + 1)));
  EXPECT_FALSE(parse(nested(maxDepth + 1, R"({"a":1})")));
  EXPECT_FALSE(parse(std::string(100000, '[')));  // a long run of openers is refused, not recursed into
  EXPECT_TRUE(parse(R"({"text":")" + std::string(500, '[') + R"("})"));
  EXPECT_FALSE(parse(std::string_view("{\"a\":")));
  const auto kept = parse(std::string_view(R"({"b":1,"a":[2]})"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->dump(), R"({"b":1,"a":[2]})");
}
