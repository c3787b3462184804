#include "Tandry/Text/Base64.hpp"
#include "Tandry/HTTP/RetryingTransport.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Session/MemorySessionStore.hpp"
#include "Tandry/SignIn/Passkeys.hpp"
#include "support/BackendFixture.hpp"
#include "support/SignInParts.hpp"

#include <gtest/gtest.h>

namespace Tandry {
namespace {

using nlohmann::json;
using Testing::answer;
using Testing::run;
using Testing::runTask;

// An access token whose subject is the given user, unsigned ("alg": "none").
std::string unsignedTokenFor(const std::string& user) {
  return "eyJhbGciOiJub25lIn0." + base64URLEncoded(json{{"sub", user}}.dump()) + ".sig";
}

json userWithoutEmail(const std::string& id) {
  return {{"created_at", "2026-01-01T00:00:00Z"},
          {"email_verified", true},
          {"id", id},
          {"is_anonymous", false},
          {"roles", json::array()}};
}

json login(const std::string& id) {
  return {{"access_token", unsignedTokenFor(id)},
          {"expires_in", 3600},
          {"refresh_token", "refresh-" + id},
          {"token_type", "Bearer"},
          {"user", userWithoutEmail(id)}};
}

json requestOptions(const std::string& rp = "demo.tandry.dev") {
  return {{"challenge", "AQID"}, {"rpId", rp}, {"allowCredentials", json::array()}};
}

json creationOptions() {
  return {{"challenge", "AQID"}, {"rp", {{"id", "demo.tandry.dev"}}}, {"user", {{"id", "dTI"}}}};
}

class PasskeysTest : public Testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (IsSkipped()) return;
    manager = Testing::memoryManager();
    manager->addListener([this](AuthEvent event, const std::optional<Session>&, bool) { events.push_back(event); });
    auto api = AuthAPI::Client(Testing::userTransport(backend.base(), session, manager));
    passkeys.api = api;
    passkeys.open = AuthAPI::Client(transport());
    passkeys.start = SessionStarter{api, manager};
    passkeys.configuration = *TandryConfiguration::make("https://demo.tandry.dev", "td_demo_c_1");
    passkeys.system.assertPasskey = [this](const PasskeyOptions& options)
        -> Runtime::Task<std::expected<AuthAPI::WebAuthnAssertionResponse, TandryError>> {
      asked.push_back(options);
      AuthAPI::WebAuthnAssertionResponse assertion;
      assertion.id = assertion.rawId = "Y3JlZA";
      assertion.authenticatorAttachment = "cross-platform";
      assertion.response.authenticatorData = "YXV0aA";
      assertion.response.clientDataJson = "Y2xpZW50";
      assertion.response.signature = "c2ln";
      co_return assertion;
    };
    passkeys.system.createPasskey = [this](const PasskeyOptions& options)
        -> Runtime::Task<std::expected<AuthAPI::WebAuthnAttestationResponse, TandryError>> {
      asked.push_back(options);
      AuthAPI::WebAuthnAttestationResponse attestation;
      attestation.id = attestation.rawId = "bmV3";
      attestation.response.attestationObject = "b2Jq";
      attestation.response.clientDataJson = "Y2xpZW50";
      co_return attestation;
    };
  }

  std::optional<Session> held() {
    return run<std::optional<Session>>([this] { return manager->currentSession(false); });
  }
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& request : backend.requests()) out.push_back(request["target"]);
    return out;
  }
  static json bodyOf(const json& request) {
    auto text = Testing::TestBackend::body(request);
    return text.empty() ? json() : json::parse(text);
  }

  std::shared_ptr<SessionManager> manager;
  Passkeys passkeys;
  std::vector<PasskeyOptions> asked;
  std::vector<AuthEvent> events;
};

TEST_F(PasskeysTest, SignInSendsTheBeginWithoutBodyAndTheFinishWithoutUser) {
  backend.answer(
      json::array({answer(200, {{"options", {{"publicKey", requestOptions()}}}}, "/auth/webauthn/login/begin"),
                   answer(200, login("u1"), "/auth/webauthn/login/finish")}));
  auto user = run<std::expected<AuthAPI::User, TandryError>>([this] { return passkeys.signIn(); });
  ASSERT_TRUE(user) << user.error().message;
  EXPECT_EQ(user->id, "u1");
  EXPECT_EQ(targets(), (std::vector<std::string>{"/auth/webauthn/login/begin", "/auth/webauthn/login/finish"}));
  auto requests = backend.requests();
  EXPECT_EQ(Testing::TestBackend::body(requests[0]), "");
  EXPECT_EQ(bodyOf(requests[1])["rawId"], "Y3JlZA");
  EXPECT_EQ(bodyOf(requests[1])["response"]["clientDataJSON"], "Y2xpZW50");
  EXPECT_EQ(held()->refreshToken(), "refresh-u1");
  EXPECT_EQ(events, (std::vector<AuthEvent>{AuthEvent::signedIn}));
}

TEST_F(PasskeysTest, SignUpThatMustBeConfirmedStartsNoSession) {
  backend.answer(json::array(
      {answer(200, {{"options", {{"publicKey", creationOptions()}}}, {"user_id", "u2"}}, "/auth/webauthn/signup/begin"),
       answer(201,
              {{"aal", "aal1"},
               {"credential_id", "c"},
               {"id", "k"},
               {"backup_eligible", false},
               {"backup_state", false},
               {"is_passkey", true},
               {"is_recovery", false}},
              "/auth/webauthn/signup/finish"),
       answer(200, {{"options", {{"publicKey", requestOptions()}}}}, "/auth/webauthn/login/begin"),
       answer(403, {{"error", "email_not_confirmed"}, {"error_description", "confirm first"}},
              "/auth/webauthn/login/finish")}));
  const std::optional<std::string> email = "ada@example.com", name;
  auto result = run<std::expected<Passkeys::SignUpResult, TandryError>>([&] { return passkeys.signUp(email, name); });
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(std::get<Passkeys::ConfirmationRequired>(*result).userId, "u2");
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"/auth/webauthn/signup/begin", "/auth/webauthn/signup/finish?user_id=u2",
                                      "/auth/webauthn/login/begin", "/auth/webauthn/login/finish?user_id=u2"}));
  auto requests = backend.requests();
  EXPECT_EQ(bodyOf(requests[0]), (json{{"identifier", "ada@example.com"}}));
  EXPECT_EQ(bodyOf(requests[2]), (json{{"user_id", "u2"}}));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].userName, "ada@example.com") << "the e-mail address stands in for the missing name";
  EXPECT_FALSE(held());
}

TEST_F(PasskeysTest, SignUpAnsweredForAnotherAccountStartsNoSession) {
  backend.answer(json::array(
      {answer(200, {{"options", {{"publicKey", creationOptions()}}}, {"user_id", "u2"}}, "/auth/webauthn/signup/begin"),
       answer(201,
              {{"aal", "aal1"},
               {"credential_id", "c"},
               {"id", "k"},
               {"backup_eligible", false},
               {"backup_state", false},
               {"is_passkey", true},
               {"is_recovery", false}},
              "/auth/webauthn/signup/finish"),
       answer(200, {{"options", {{"publicKey", requestOptions()}}}}, "/auth/webauthn/login/begin"),
       answer(200, login("u9"), "/auth/webauthn/login/finish")}));
  const std::optional<std::string> email, name = "Ada";
  auto result = run<std::expected<Passkeys::SignUpResult, TandryError>>([&] { return passkeys.signUp(email, name); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().op, "WebauthnLoginFinish");
  EXPECT_EQ(result.error().status, 200);
  EXPECT_EQ(result.error().message,
            "the sign-in after the passkey sign-up answered for u9, not the account just opened (u2): no session was "
            "started");
  EXPECT_FALSE(held());
}

TEST_F(PasskeysTest, OptionsForAnotherRelyingPartyNeverReachTheAuthenticator) {
  backend.answer(json::array(
      {answer(200, {{"options", {{"publicKey", requestOptions("evil.example")}}}}, "/auth/webauthn/login/begin")}));
  auto user = run<std::expected<AuthAPI::User, TandryError>>([this] { return passkeys.signIn(); });
  ASSERT_FALSE(user);
  EXPECT_EQ(user.error().code, "passkey_relying_party_mismatch");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(targets().size(), 1u);
}

TEST_F(PasskeysTest, StepUpKeepsTheRefreshTokenAndRefusesAnotherUser) {
  const TokenPair tokens{unsignedTokenFor("u1"), "refresh-u1", 3600, std::nullopt};
  const std::optional<JSONValue> noUser;
  run<std::expected<Session, SessionFailure>>([&] { return manager->start(tokens, noUser, AuthEvent::signedIn); });
  const json stepped = {{"access_token", unsignedTokenFor("u1") + "x"},
                        {"acr", "aal2"},
                        {"amr", {"webauthn"}},
                        {"auth_time", 1},
                        {"expires_in", 900}};
  backend.answer(json::array({answer(200, {{"publicKey", requestOptions()}}, "/auth/step-up/webauthn/begin"),
                              answer(200, stepped, "/auth/step-up"),
                              answer(200, {{"publicKey", requestOptions()}}, "/auth/step-up/webauthn/begin"),
                              answer(200,
                                     {{"access_token", unsignedTokenFor("u7")},
                                      {"acr", "aal2"},
                                      {"amr", {"webauthn"}},
                                      {"auth_time", 1},
                                      {"expires_in", 900}},
                                     "/auth/step-up")}));
  auto session = run<std::expected<Session, TandryError>>([this] { return passkeys.stepUp(); });
  ASSERT_TRUE(session) << session.error().message;
  EXPECT_EQ(session->accessToken(), unsignedTokenFor("u1") + "x");
  EXPECT_EQ(session->refreshToken(), "refresh-u1");
  auto requests = backend.requests();
  EXPECT_EQ(bodyOf(requests[1])["method"], "webauthn");
  EXPECT_EQ(bodyOf(requests[1])["rawId"], "Y3JlZA");
  EXPECT_EQ(Testing::TestBackend::header(requests[1], "Authorization"), "Bearer " + unsignedTokenFor("u1"));
  auto changed = run<std::expected<Session, TandryError>>([this] { return passkeys.stepUp(); });
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().code, "session_changed");
  EXPECT_EQ(held()->accessToken(), unsignedTokenFor("u1") + "x");
  EXPECT_EQ(events, (std::vector<AuthEvent>{AuthEvent::signedIn, AuthEvent::tokenRefreshed}));
}

}  // namespace
}  // namespace Tandry
