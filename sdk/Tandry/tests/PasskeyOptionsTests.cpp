#include "Tandry/Text/Base64.hpp"
#include "Tandry/SignInSystem/PasskeyOptions.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <gtest/gtest.h>

namespace Tandry {
namespace {

JSONValue::Object options(std::string_view json) {
  auto parsed = TandryJSON::parse(json);
  auto value = JSONValue::from(*parsed);
  return *value->objectValue();
}

TandryConfiguration passkeyConfiguration(std::optional<std::string> relyingParty) {
  return *TandryConfiguration::make("https://demo.tandry.dev", "td_demo_c_1", std::nullopt, {}, relyingParty);
}

// "AQID" is base64url for the bytes 1, 2, 3.
const std::string bytes123("\x01\x02\x03", 3);

TEST(PasskeyOptions, ReadsTheRelyingPartyUserCredentialsAndVerification) {
  auto parsed = PasskeyOptions::parse(options(R"({"challenge":"AQID","rpId":"other","rp":{"id":"demo.tandry.dev"},
      "user":{"id":"AQID","displayName":"Ada"},
      "allowCredentials":[{"id":""},"AQID",{"id":"!!"},{"id":"-_8"}],
      "excludeCredentials":[{"id":"AQID"}],
      "userVerification":"preferred","authenticatorSelection":{"userVerification":"required"}})"),
                                      passkeyConfiguration(std::nullopt), "WebauthnSignupBegin", "fallback", true);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->challenge, bytes123);
  EXPECT_EQ(parsed->relyingParty, "demo.tandry.dev");
  EXPECT_EQ(parsed->userID, bytes123);
  EXPECT_EQ(parsed->userName, "Ada");
  EXPECT_EQ(parsed->credentials, (std::vector<std::string>{"", std::string("\xfb\xff", 2), bytes123}));
  EXPECT_EQ(parsed->userVerification, "required");
}

TEST(PasskeyOptions, RelyingPartyFromRpIdWhenRpHasNone) {
  for (auto json : {R"({"challenge":"AQID","rpId":"demo.tandry.dev","rp":{"id":""}})",
                    R"({"challenge":"AQID","rpId":"demo.tandry.dev","rp":"demo"})"}) {
    auto parsed = PasskeyOptions::parse(options(json), passkeyConfiguration(std::nullopt), "WebauthnLoginBegin", {}, false);
    ASSERT_TRUE(parsed) << json;
    EXPECT_EQ(parsed->relyingParty, "demo.tandry.dev");
    EXPECT_FALSE(parsed->userID);
    EXPECT_FALSE(parsed->userName);
    EXPECT_FALSE(parsed->userVerification);
  }
}

TEST(PasskeyOptions, SignInWithoutUserLeavesTheFallbackUnused) {
  auto parsed = PasskeyOptions::parse(options(R"({"challenge":"AQID","rpId":"demo.tandry.dev"})"),
                                      passkeyConfiguration(std::nullopt), "WebauthnLoginBegin", "fallback", false);
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->userName);
}

TEST(PasskeyOptions, CreationTakesTheFallbackName) {
  auto parsed = PasskeyOptions::parse(options(R"({"challenge":"AQID","rpId":"demo.tandry.dev","user":{"id":"AQID"}})"),
                                      passkeyConfiguration(std::nullopt), "WebauthnRegisterBegin", "ada@example.com", true);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->userName, "ada@example.com");
}

TEST(PasskeyOptions, RefusesUnusableOptions) {
  struct Case {
    const char* json;
    std::optional<std::string> configured;
    bool creating;
    const char* code;
    int status;
    std::string message;
  };
  const std::string op = "WebauthnSignupBegin";
  const std::string prefix = op + ": the passkey options ";
  const std::vector<Case> cases = {
      {R"({"rpId":"demo.tandry.dev"})", {}, false, "invalid_answer", 200, prefix + "carry no base64url challenge"},
      {R"({"challenge":"","rpId":"demo.tandry.dev"})",
       {},
       false,
       "invalid_answer",
       200,
       prefix + "carry no base64url challenge"},
      {R"({"challenge":12,"rpId":"demo.tandry.dev"})",
       {},
       false,
       "invalid_answer",
       200,
       prefix + "carry no base64url challenge"},
      {R"({"challenge":"A","rpId":"demo.tandry.dev"})",
       {},
       false,
       "invalid_answer",
       200,
       prefix + "carry no base64url challenge"},
      {R"({"challenge":"AQID","rpId":"","rp":{}})",
       {},
       false,
       "invalid_answer",
       200,
       prefix + "name no relying party (rpId or rp.id)"},
      {R"({"challenge":"AQID","rpId":"evil.example"})", "demo.tandry.dev", false, "passkey_relying_party_mismatch", 0,
       "auth asked for a passkey of evil.example, and the app's client document names demo.tandry.dev: run tandry "
       "apps:sync, and give the app the webcredentials: domain it names"},
      {R"({"challenge":"AQID","rp":{"id":"evil.example"}})",
       {},
       false,
       "passkey_relying_party_mismatch",
       0,
       "auth asked for a passkey of evil.example, and this client's service is demo.tandry.dev: run tandry "
       "apps:sync, and give the app the webcredentials: domain it names"},
      {R"({"challenge":"AQID","rpId":"demo.tandry.dev","user":{"id":""}})",
       {},
       false,
       "invalid_answer",
       200,
       prefix + "name the user with no id"},
      {R"({"challenge":"AQID","rpId":"demo.tandry.dev","user":{"name":"x"}})",
       {},
       true,
       "invalid_answer",
       200,
       prefix + "name the user with no id"},
      {R"({"challenge":"AQID","rpId":"demo.tandry.dev"})",
       {},
       true,
       "invalid_answer",
       200,
       prefix + "for a new passkey name no user"},
      {R"({"challenge":"AQID","rpId":"demo.tandry.dev","user":{"id":"AQID","name":""}})",
       {},
       true,
       "invalid_answer",
       200,
       prefix + "for a new passkey name the user with no name, and none was given"},
  };
  for (const Case& c : cases) {
    auto parsed = PasskeyOptions::parse(options(c.json), passkeyConfiguration(c.configured), op, std::nullopt, c.creating);
    ASSERT_FALSE(parsed) << c.json;
    EXPECT_EQ(parsed.error().code, c.code) << c.json;
    EXPECT_EQ(parsed.error().status, c.status) << c.json;
    EXPECT_EQ(parsed.error().op, op) << c.json;
    EXPECT_EQ(parsed.error().message, c.message) << c.json;
  }
}

TEST(PasskeyOptions, ConfiguredRelyingPartyMayDifferFromTheServiceHost) {
  auto parsed = PasskeyOptions::parse(options(R"({"challenge":"AQID","rpId":"tandry.dev"})"),
                                      passkeyConfiguration("tandry.dev"), "WebauthnLoginBegin", {}, false);
  EXPECT_TRUE(parsed);
}

TEST(Base64URL, ReadsUnpaddedTextAsItsStandardForm) {
  for (std::string bytes : {std::string(), std::string("\xfb\xff"), std::string("\xfb\xff\xfe"), std::string("abcd")})
    EXPECT_EQ(base64URLDecoded(base64URLEncoded(bytes)), bytes);
  EXPECT_EQ(base64URLDecoded("-_8"), base64Decoded("+/8="));
  EXPECT_FALSE(base64URLDecoded("A"));
  EXPECT_FALSE(base64URLDecoded("a*b/"));
}

// Standard Base64: padding only at the very end and only as "x=" or "==" of the last four
// letters; every other letter outside the alphabet refused.
TEST(Base64, ReadsPaddingOnlyAtTheEnd) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"", std::string()},      {"YQ==", "a"},          {"YWI=", "ab"},        {"YWJj", "abc"},
      {"YWJjZA==", "abcd"},     {"+/8=", "\xfb\xff"},  {"YQ=x", std::nullopt}, {"Y===", std::nullopt},
      {"====", std::nullopt},   {"YQ==YWJj", std::nullopt}, {"YWJ", std::nullopt}, {"YW-j", std::nullopt},
      {"YWJjZ\nA=", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(base64Decoded(text), bytes) << text;
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(base64Decoded(base64Encoded(all)), all);
}

}  // namespace
}  // namespace Tandry
