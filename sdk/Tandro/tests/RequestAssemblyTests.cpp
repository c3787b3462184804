#include "Tandro/RequestAssembly.hpp"
#include "Tandro/TDPathSegment.hpp"
#include "Tandro/TDWireValue.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace Tandro {
namespace {

using Segments = std::vector<TDPathSegment>;

TEST(PathText, JoinsLiteralsAndEscapedParameters) {
  struct Case {
    Segments segments;
    const char* path;
  };
  for (const auto& [segments, path] :
       {Case{{}, "/"}, Case{{"media", "jobs", TDPathSegment::param("a b/c"), "cancel"}, "/media/jobs/a%20b%2Fc/cancel"},
        Case{{TDPathSegment::param("é")}, "/%C3%A9"}, Case{{TDPathSegment::param("aZ09-_.!~*'()")}, "/aZ09-_.!~*'()"},
        Case{{"%41", TDPathSegment::param("a\\b")}, "/%41/a%5Cb"}}) {
    auto text = TDPathSegment::pathText(segments);
    ASSERT_TRUE(text) << path << ": " << text.error().errorDescription();
    EXPECT_EQ(*text, path);
  }
}

TEST(PathText, RefusesTheFirstBadSegment) {
  auto literal = TDPathSegment::pathText({"media", "a;b", TDPathSegment::param("..")});
  ASSERT_FALSE(literal);
  EXPECT_EQ(literal.error().code(), "encoding_error");
  EXPECT_EQ(literal.error().errorDescription(),
            "Encoding error: the route segment \"a;b\" is not plain; the request was not sent");
  auto parameter = TDPathSegment::pathText({"media", TDPathSegment::param("a/../b"), "x y"});
  ASSERT_FALSE(parameter);
  EXPECT_EQ(parameter.error().payload<CodecFailure>()->message,
            "the path parameter \"a/../b\" is not one segment; the request was not sent");
  EXPECT_FALSE(parameter.error().payload<CodecFailure>()->code);
}

TEST(PathRules, PlainSegments) {
  for (auto text : {"jobs", "%41", "caf%C3%A9", "a:b@c", "x=1,y"}) EXPECT_TRUE(TDPathSegment::isPlain(text)) << text;
  for (auto text :
       {"", "a b", "{x}", "a;b", "%2e%2e", "%2E%2E", ".", "a%2Fb", "%5C", "%zz", "%", "%4", "%FF", "%00", "\xc3\xa9"})
    EXPECT_FALSE(TDPathSegment::isPlain(text)) << text;
}

TEST(PathRules, OneSegment) {
  for (auto text : {"a/b", "a b", "...", "é", "a.b"}) EXPECT_TRUE(TDPathSegment::isOneSegment(text)) << text;
  for (auto text :
       {"", ".", "..", "a/../b", "a\\..\\b", "./x", "x/.", "a\tb", "\xef\xbc\x8e\xef\xbc\x8e", "a\xe2\x80\x8b", "\xff"})
    EXPECT_FALSE(TDPathSegment::isOneSegment(text)) << text;
  EXPECT_FALSE(TDPathSegment::isOneSegment(std::string("a\0b", 3)));
}

TEST(IdempotencyKey, TimeThenRandomDigits) {
  auto before =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  auto key = RequestAssembly::makeIdempotencyKey();
  auto after =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  ASSERT_EQ(key.size(), 37u);
  EXPECT_TRUE(key.starts_with("idmp_"));
  auto millis = std::stoll(key.substr(5, 12), nullptr, 16);
  EXPECT_GE(millis, before);
  EXPECT_LE(millis, after);
  EXPECT_EQ(key[5 + 12 + 12], '4');
  for (char c : key.substr(5)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << key;

  Tandry::Date now{1704153600.1234};
  auto one = RequestAssembly::makeIdempotencyKey(now, "0E1A2B3C-4D5E-4F60-8172-839405A6B7C8");
  auto two = RequestAssembly::makeIdempotencyKey(now, "11111111-2222-4333-8444-555555555555");
  EXPECT_EQ(one, "idmp_018cc778507b0e1a2b3c4d5e4f608172");
  EXPECT_EQ(one.substr(0, 17), two.substr(0, 17));
  EXPECT_NE(one.substr(17), two.substr(17));
}

TEST(CoreCall, FieldsAndTheIdempotencyRule) {
  auto post = RequestAssembly::coreCall(TDMethod::post, "/producer/chats/abc/send", {}, std::nullopt, {}, false);
  ASSERT_TRUE(post);
  EXPECT_EQ(post->op(), "POST /producer/chats/abc/send");
  EXPECT_EQ(post->auth(), (Tandry::TandryCall::Auth{{"userJWT"}, {}}));
  EXPECT_FALSE(post->idempotent());
  ASSERT_EQ(post->headers().count("Idempotency-Key"), 1u);
  EXPECT_EQ(post->headers().at("Idempotency-Key").size(), 37u);
  EXPECT_FALSE(post->body());

  const auto& answers = post->answers();
  EXPECT_EQ(answers.size(), 100u);
  for (int status : {200, 204, 299}) EXPECT_EQ(answers.count(status), 1u) << status;
  for (int status : {199, 300}) EXPECT_EQ(answers.count(status), 0u) << status;
  EXPECT_EQ(&RequestAssembly::declaredAnswers(), &RequestAssembly::declaredAnswers());

  auto own = RequestAssembly::coreCall(TDMethod::post, "/", {}, std::nullopt, {{"IDEMPOTENCY-KEY", "mine"}}, true);
  EXPECT_EQ(own->headers(), (std::map<std::string, std::string>{{"IDEMPOTENCY-KEY", "mine"}}));
  EXPECT_TRUE(own->idempotent());

  auto get = RequestAssembly::coreCall(TDMethod::get, "/", {}, TDWireValue(std::map<std::string, int>{{"a", 1}}),
                                       {{"idempotency-key", "kept"}}, true);
  EXPECT_FALSE(get->idempotent());
  EXPECT_EQ(get->headers().size(), 1u);
  ASSERT_TRUE(get->body());
  EXPECT_EQ(get->body()->data, R"({"a":1})");
  EXPECT_EQ(get->body()->contentType, "application/json");
  EXPECT_EQ(get->op(), "GET /");

  auto remove = RequestAssembly::coreCall(TDMethod::remove, "/x", {}, std::nullopt, {}, false);
  EXPECT_EQ(remove->headers().count("Idempotency-Key"), 1u);

  auto broken = RequestAssembly::coreCall(TDMethod::post, "/x", {}, TDWireValue(std::vector<double>{NAN}), {}, false);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code(), "encoding_error");
}

}  // namespace
}  // namespace Tandro
