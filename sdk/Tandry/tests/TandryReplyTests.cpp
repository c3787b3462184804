/*
 * Checks how a reply's body is decoded into a declared type, and how TandryError words and
 * classifies failures. A body that does not fit becomes an error carrying the reply's own status.
 */
#include "Tandry/Call/TandryReply.hpp"

#include <gtest/gtest.h>

using namespace Tandry;

namespace {

struct Record {
  std::string name;
};

// Found by the JSON library through the argument's namespace. at() throws when name is missing,
// which is what makes "{}" a failed decode.
void from_json(const nlohmann::json& json, Record& record) { json.at("name").get_to(record.name); }

}  // namespace

TEST(TandryReply, AnEmptyBodyDecodesAsNull) {
  TandryReply reply{204, {}, ""};
  auto optional = reply.decode<std::optional<Record>>();
  ASSERT_TRUE(optional);
  EXPECT_FALSE(optional->has_value());
  auto value = reply.decode<JSONValue>();
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->isNull());
}

TEST(TandryReply, AnAnswerOfTheWrongShapeIsInvalid) {
  // The empty body fails here because it is read as null, which Record, unlike an optional, cannot
  // take.
  for (std::string data : {"", "{}", "[1]", "not json"}) {
    TandryReply reply{201, {}, data};
    auto record = reply.decode<Record>();
    ASSERT_FALSE(record) << data;
    EXPECT_EQ(record.error().code, "invalid_answer");
    // The status stays 201: the request succeeded and only its answer was unusable.
    EXPECT_EQ(record.error().status, 201);
    EXPECT_EQ(record.error().op, "decode");
    // A result of 0 means that the message starts with this text; the rest is left open.
    EXPECT_EQ(record.error().message.rfind("the answer is not the Record its contract declares: ", 0), 0u)
        << record.error().message;
  }
  TandryReply good{200, {}, "{\"name\":\"n\"}"};
  EXPECT_EQ(good.decode<Record>()->name, "n");
}

TEST(TandryError, UndeclaredAnswersAndTheirDescription) {
  auto error = TandryError::undeclared("DeleteDevice", 418);
  EXPECT_EQ(error.code, "undeclared_answer");
  EXPECT_EQ(error.status, 418);
  EXPECT_EQ(error.description(),
            "DeleteDevice: 418 undeclared_answer: the server answered 418, which its contract does not declare; "
            "the request may have taken effect")
      << "the operation is named once";
  error.requestId = "req-1";
  EXPECT_TRUE(error.description().ends_with("taken effect (request req-1)"));
}

TEST(TandryError, NetworkErrorsAreTheFailuresWithoutAnswer) {
  struct Case {
    std::string code;
    bool network;
  } cases[] = {
      {"network_error", true}, {"timeout", true}, {"http_500", false}, {"http_0", false}, {"invalid_answer", false}};
  // The status is 0 in these rows, so the code alone decides; even http_0 is no network error.
  for (const auto& c : cases) {
    TandryError error{"op", 0, c.code, "m", {}, {}, {}};
    EXPECT_EQ(error.isNetworkError(), c.network) << c.code;
  }
}

TEST(TandryError, TypeNamesLoseTheirQualifiers) {
  // Record lives in an unnamed namespace, whose qualifier must go as well.
  EXPECT_EQ(unqualifiedTypeName(typeid(Record)), "Record");
  EXPECT_EQ(unqualifiedTypeName(typeid(Tandry::JSONValue)), "JSONValue");
}
