/*
 * Checks how a provider/model text is split and refused. Each accepted case is also written back
 * with id() and parsed again, which must give an equal target.
 */
#include "protocol/Target.hpp"

#include <gtest/gtest.h>

using ostrel::Target;

TEST(TargetParse, AcceptsAndRefusesByTheRules) {
  struct Case {
    std::string text;
    bool ok;
    std::string provider;
    std::optional<std::string> model;
  };
  // Outer white space is trimmed, then the first slash splits the text: openrouter/meta/llama-3
  // has the model meta/llama-3, and p//x has /x. A model may have 200 characters but not 201, and
  // may not start with a dash. Spaces inside and non-ASCII letters are refused.
  std::vector<Case> cases{
      {"claude-code", true, "claude-code", std::nullopt},
      {"claude-code/opus", true, "claude-code", "opus"},
      {"  codex \n", true, "codex", std::nullopt},
      {"openrouter/meta/llama-3", true, "openrouter", "meta/llama-3"},
      {"a.b_c-D/x", true, "a.b_c-D", "x"},
      {"p//x", true, "p", "/x"},
      {"p/" + std::string(200, 'm'), true, "p", std::string(200, 'm')},
      {"p/" + std::string(201, 'm'), false, "", {}},
      {"", false, "", {}},
      {"/opus", false, "", {}},
      {"codex/", false, "", {}},
      {"codex/-x", false, "", {}},
      {"my provider/x", false, "", {}},
      {"p/a b", false, "", {}},
      {"p/\xC3\xA9", false, "", {}},
  };
  for (const auto& c : cases) {
    auto target = Target::parse(c.text);
    // Stops the test on a mismatch, before the target is dereferenced.
    ASSERT_EQ(target.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(target->provider, c.provider);
      EXPECT_EQ(target->model, c.model);
      EXPECT_EQ(Target::parse(target->id()).value(), *target);
    }
  }
}

TEST(TargetParse, MessageQuotesTheTrimmedTextWithEscapes) {
  EXPECT_EQ(Target::parse("").error().text(), "\"\" is not a model: write it as provider/model, like claude-code/opus");
  EXPECT_EQ(Target::parse(" a\"b\nc/ ").error().text(),
            "\"a\\\"b\\nc/\" is not a model: write it as provider/model, like claude-code/opus");
}
