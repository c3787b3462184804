/*
 * Checks how the API records compare, hash, and travel to and from text. Two builders supply a
 * filled user and a session; the tests encode records to JSON or form fields, then match the exact
 * text, or decode text and match the resulting value or error message. Decoding runs either
 * straight through TandryJSON or through a TandryReply, which puts the name of the expected type
 * in front of the cause. Results are asserted before they are dereferenced or their error is read,
 * so a failure stops that test at the assertion. The tests share no state and can run in any
 * order.
 */
#include "Tandry/AuthAPI/MultiFactorRecords.hpp"
#include "Tandry/AuthAPI/PasswordlessRecords.hpp"
#include "Tandry/AuthAPI/SignInRecords.hpp"
#include "Tandry/AuthAPI/AccountRecords.hpp"
#include "Tandry/AuthAPI/DeviceAuthorizationRecords.hpp"
#include "Tandry/AuthAPI/RecoveryRecords.hpp"
#include "Tandry/AuthAPI/SocialRecords.hpp"
#include "Tandry/AuthAPI/DevicesRecords.hpp"
#include "Tandry/Call/TandryBody.hpp"
#include "Tandry/Call/TandryReply.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

// Inside the records' namespace rather than with a using-directive, which in a batched unit would
// reach the files after this one.
namespace Tandry::AuthAPI {
namespace {

// Builds a fresh value on every call, so two results can be compared by content and changed
// independently. phoneVerified starts empty, which the hashing test relies on when it later sets
// it to false.
User someUser() {
  return User{.createdAt = Date{1714979289.12},
              .email = "a@b.c",
              .emailVerified = true,
              .id = "u1",
              .isAnonymous = false,
              .metadata = std::map<std::string, JSONValue>{{"plan", JSONValue::string("pro")}},
              .phoneVerified = std::nullopt,
              .roles = {"admin"}};
}

// The fields are given by position, so reordering the members of LoginResult would break this
// line. "Bearer" is the exact token type that decoding demands.
LoginResult someSession() { return LoginResult{"a", 3600, std::nullopt, "r", "Bearer", someUser()}; }

TEST(Records, UnionsCompareAndHashByCaseThenRecord) {
  auto demand = MFARequiredResponse{{MFARequiredResponse::FactorsItem::totp}, true, "m"};
  std::vector<LoginResponse> values{LoginResponse::loginResult(someSession()),
                                    LoginResponse::mfaRequiredResponse(demand)};
  // The two values hold different cases, so they differ whatever their records contain. The
  // accessor of the case that is not held gives null instead of failing.
  EXPECT_NE(values[0], values[1]);
  EXPECT_EQ(values[0], LoginResponse::loginResult(someSession()));
  EXPECT_EQ(values[1].kind(), LoginResponse::Case::mfaRequiredResponse);
  ASSERT_NE(values[1].asMfaRequiredResponse(), nullptr);
  EXPECT_EQ(values[1].asLoginResult(), nullptr);
  // The set starts with two values, and the third insert is a separately built equal session. The
  // size stays 2 only if equal unions hash alike as well as compare equal.
  std::unordered_set<LoginResponse> set(values.begin(), values.end());
  set.insert(LoginResponse::loginResult(someSession()));
  EXPECT_EQ(set.size(), 2u);

  // Encoding writes the held record's object alone.
  auto written = TandryJSON::encode(values[1]);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, R"({"factors":["totp"],"mfa_required":true,"mfa_token":"m"})");
  // The text carries no tag naming the case, so decoding has to find the form from the object
  // itself.
  auto read = TandryJSON::decode<LoginResponse>(*written);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, values[1]);
}

TEST(Records, OpenEnumerationsKeepAnyString) {
  // A value outside the listed ones is kept as its own string: it equals none of them, and two
  // built from the same string are equal and hash alike.
  MFARequiredResponse::FactorsItem passkey{"passkey"};
  for (const auto& listed : {MFARequiredResponse::FactorsItem::totp, MFARequiredResponse::FactorsItem::sms,
                             MFARequiredResponse::FactorsItem::email, MFARequiredResponse::FactorsItem::webauthn})
    EXPECT_NE(passkey, listed);
  EXPECT_EQ(passkey.description(), "passkey");
  EXPECT_EQ(IdentityInfo::Provider{"gitlab"}, IdentityInfo::Provider{"gitlab"});
  EXPECT_EQ(std::hash<IdentityInfo::Provider>{}(IdentityInfo::Provider{"gitlab"}),
            std::hash<IdentityInfo::Provider>{}(IdentityInfo::Provider{"gitlab"}));
  EXPECT_EQ(MFAFactor::TypeValue::sms.rawValue, "sms");
}

// The constant is enforced on reading, not on writing. A session holding "bearer" encodes without
// error, yet the same text is refused on decoding because the comparison is case-sensitive.
TEST(Records, ConstantsAreWrittenAsStored) {
  auto session = someSession();
  session.tokenType = "bearer";
  auto written = TandryJSON::encode(session);
  ASSERT_TRUE(written);
  EXPECT_NE(written->find(R"("token_type":"bearer")"), std::string::npos);
  auto read = TandryJSON::decode<LoginResult>(*written);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "data corrupted at token_type: token_type is not \"Bearer\"");
}

// An empty optional is written in one of two ways, depending on the member: locale and providers
// stay as explicit nulls, while the request records drop the key altogether. A request with
// nothing set therefore becomes "{}".
TEST(Records, PresenceWhenWriting) {
  MeProfile profile{Date{0}, true, false, true, "u", false, std::nullopt, std::nullopt, Date{0}};
  auto written = TandryJSON::encode(profile);
  ASSERT_TRUE(written);
  EXPECT_NE(written->find(R"("locale":null)"), std::string::npos);
  EXPECT_NE(written->find(R"("providers":null)"), std::string::npos);
  EXPECT_EQ(TandryJSON::encode(MFASMSChallengeRequest{std::nullopt, "m"}).value(), R"({"mfa_token":"m"})");
  EXPECT_EQ(TandryJSON::encode(PhoneOTPRequest{std::nullopt, "+1"}).value(), R"({"phone":"+1"})");
  EXPECT_EQ(TandryJSON::encode(AnonymousSignInRequest{}).value(), "{}");
  // Slashes are not escaped.
  EXPECT_EQ(TandryJSON::encode(MagicLinkRequest{"a/b", std::nullopt}).value(), R"({"email":"a/b"})");
}

TEST(Records, EqualRecordsHashAlike) {
  auto a = someUser();
  auto b = someUser();
  // Replaces the map with a separately built one of the same content, so equality cannot rest on
  // shared storage.
  b.metadata = std::map<std::string, JSONValue>{{"plan", JSONValue::string("pro")}};
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<User>{}(a), std::hash<User>{}(b));
  // An empty optional and a present false are different values, so this single change makes the
  // users unequal.
  b.phoneVerified = false;
  EXPECT_NE(a, b);
  // Instants compare as instants, -0 as 0.
  EXPECT_EQ(std::hash<PoWChallenge>{}(PoWChallenge{1, Date{0.0}, "i", "p"}),
            std::hash<PoWChallenge>{}(PoWChallenge{1, Date{-0.0}, "i", "p"}));
}

TEST(Records, AnAnswerThatIsNoneOfItsFormsNamesTheUnion) {
  // Unlike the text accepted in the first test, this one has empty factors and mfa_required false.
  // The error names the union as a whole, not one of the forms tried.
  TandryReply reply{200, {}, R"({"factors":[],"mfa_required":false,"mfa_token":"m"})"};
  auto decoded = reply.decode<LoginResponse>();
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().code, "invalid_answer");
  EXPECT_EQ(decoded.error().message,
            "the answer is not the LoginResponse its contract declares: data corrupted: LoginResponse: the value is "
            "none of its forms");
  // An empty body is read as null, so a record that needs an object reports a missing value, not a
  // syntax error.
  auto empty = TandryReply{204, {}, ""}.decode<StatusSent>();
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message,
            "the answer is not the StatusSent its contract declares: value missing: expected an object, found null");
}

TEST(Records, FreeFormMembersKeepTheNestingLimit) {
  // Gives balanced brackets: a depth of 3 yields "[[[]]]".
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  auto user = [](const std::string& metadata) {
    return R"({"created_at":0,"email_verified":true,"id":"u","is_anonymous":false,"roles":[],"metadata":{"deep":)" +
           metadata + "}}";
  };
  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces. The user and metadata objects add two levels, so 100 arrays make 102 and pass under
  // the limit of 128, while 200 make 202 and are refused.
  EXPECT_TRUE((TandryReply{200, {}, user(nested(100))}.decode<User>()));
  auto tooDeep = TandryReply{200, {}, user(nested(200))}.decode<User>();
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().message,
            "the answer is not the User its contract declares: the JSON text is nested deeper than 128 levels");
}

TEST(Records, StepUpFormsAreBuiltFromTheirCases) {
  auto body = StepUpRequestValue::stepUpTotpRequest(StepUpTOTPRequest{"123456", "totp"});
  EXPECT_EQ(TandryJSON::encode(body).value(), R"({"code":"123456","method":"totp"})");
  // The same kind of record can also be sent as form fields, where the enumeration is written as
  // its raw string.
  auto form = TandryBody::form(MFAChallengeRequest{"1", "m", MFAChallengeRequest::TypeValue::totp},
                               "application/x-www-form-urlencoded");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->data, "code=1&mfa_token=m&type=totp");
}

TEST(Records, FormBodiesCarryTheWrittenKeys) {
  // Keeps the whole expected, so a body that failed to build is reported with its message in the
  // loop below.
  struct Case {
    std::expected<TandryBody, JSONError> body;
    std::string fields;
  };
  // Covers escaping and absence: "+" becomes %2B, a space becomes %20 and not "+", the number 300
  // is written in decimal, and empty optionals leave no key behind. The second argument is a mere
  // "f" because just the data is compared.
  std::vector<Case> cases{
      {TandryBody::form(HostedRecoveryApprovalForm{HostedRecoveryApprovalForm::Decision::deny, "t"}, "f"),
       "decision=deny&token=t"},
      {TandryBody::form(HostedResetPasswordForm{"p+1", "p+1", "t"}, "f"),
       "password=p%2B1&password_confirm=p%2B1&token=t"},
      {TandryBody::form(DeviceAuthorizeRequest{"cli", std::nullopt, std::nullopt}, "f"), "client_id=cli"},
      {TandryBody::form(DeviceAuthorizeRequest{"cli", 300, "openid profile"}, "f"),
       "client_id=cli&max_age=300&scope=openid%20profile"},
  };
  for (const auto& item : cases) {
    ASSERT_TRUE(item.body) << item.body.error().message;
    EXPECT_EQ(item.body->data, item.fields);
  }
}

// The element type appears inside Array<...>, and the path starts with the index of the failing
// element, here [0], before its member names.
TEST(Records, ArrayAnswersAreNamedAsArrays) {
  TandryReply reply{200, {}, R"([{"relation":[],"target":{"namespace":"web"}}])"};
  auto decoded = reply.decode<std::vector<AssetLinkStatement>>();
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().message,
            "the answer is not the Array<AssetLinkStatement> its contract declares: data corrupted at "
            "[0].target.namespace: namespace is not \"android_app\"");
  // An empty array is a valid answer with no elements, unlike the empty body refused for a single
  // record.
  auto empty = TandryReply{200, {}, "[]"}.decode<std::vector<AssetLinkStatement>>();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(Records, NullableMembersAreWrittenAsNull) {
  Installation installation{
      std::nullopt, Date{0}, "i", Date{0}, Installation::Platform::web, std::nullopt, Installation::Status::active};
  auto written = TandryJSON::encode(installation).value();
  EXPECT_NE(written.find(R"("app_id":null)"), std::string::npos);
  EXPECT_NE(written.find(R"("revoked_at":null)"), std::string::npos);
  // The contrast to the nulls above: this request omits its empty optional.
  EXPECT_EQ(
      TandryJSON::encode(InstallationCreateRequest{std::nullopt, InstallationCreateRequest::Platform::ios}).value(),
      R"({"platform":"ios"})");
}

TEST(Records, ClientFormsHashByPosition) {
  SocialBrowserClientPublic browser{"k", "browser", SocialBrowserClientPublic::Provider::github, {}};
  // Two unions built from one record must agree in equality, hash and case.
  auto a = SocialSnapshot::ClientsItem::socialBrowserClientPublic(browser);
  auto b = SocialSnapshot::ClientsItem::socialBrowserClientPublic(browser);
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<SocialSnapshot::ClientsItem>{}(a), std::hash<SocialSnapshot::ClientsItem>{}(b));
  EXPECT_EQ(a.kind(), SocialSnapshot::ClientsItem::Case::socialBrowserClientPublic);
  // A tenant directory is written with both its keys, a shared one with its mode alone.
  EXPECT_EQ(TandryJSON::encode(SocialMicrosoftDirectory::socialMicrosoftSharedDirectory(
                                   {SocialMicrosoftSharedDirectory::Mode::consumers}))
                .value(),
            R"({"mode":"consumers"})");
}

}  // namespace

}  // namespace Tandry::AuthAPI
