#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/SHA256.hpp"
#include "Tandry/SignInSystem/CBOR.hpp"
#include "Tandry/SignInSystem/PasskeyCeremony.hpp"
#include "Tandry/SignInSystem/SignInSystem.hpp"
#include "support/RunTask.hpp"

#include <fido/err.h>
#include <gtest/gtest.h>

namespace Tandry {
namespace {

using nlohmann::json;

// A substitute authenticator: answers what it is told to and keeps the requests it was given.
class SubstituteAuthenticator final : public PasskeyAuthenticator {
 public:
  std::optional<std::string> where = "cross-platform";
  std::expected<Assertion, int> assertion = Assertion{"\xfb\x01", "auth-data", "sig", "user"};
  std::expected<Registration, int> registration = Registration{"\xfb\x02", "attestation"};
  std::vector<Request> requests;

  std::optional<std::string> attachment() const override { return where; }
  Runtime::Task<std::expected<Assertion, int>> getAssertion(const Request& request) override {
    requests.push_back(request);
    co_return assertion;
  }
  Runtime::Task<std::expected<Registration, int>> makeCredential(const Request& request) override {
    requests.push_back(request);
    co_return registration;
  }
};

PasskeyOptions sampleOptions() {
  return {"challenge", "demo.tandry.dev", std::string("\x01\x02"), "ada", {"cred-1"}, "required"};
}

// The record's JSON form, as the contract client sends it.
std::expected<json, TandryError> ceremony(bool creating, SubstituteAuthenticator& authenticator,
                                          const PasskeyOptions& given = sampleOptions()) {
  std::expected<json, TandryError> record = std::unexpected(TandryError{});
  Testing::runTask([&]() -> Runtime::Task<void> {
    if (creating) {
      auto made = co_await PasskeyCeremony::creation(given, authenticator);
      if (made)
        record = AuthAPI::encode(*made);
      else
        record = std::unexpected(made.error());
    } else {
      auto made = co_await PasskeyCeremony::assertion(given, authenticator);
      if (made)
        record = AuthAPI::encode(*made);
      else
        record = std::unexpected(made.error());
    }
  });
  return record;
}

TEST(PasskeyCeremony, AssertionIsTheContractRecordOverTheClientDataSigned) {
  SubstituteAuthenticator authenticator;
  auto record = ceremony(false, authenticator);
  ASSERT_TRUE(record) << record.error().message;
  const std::string clientData =
      R"({"type":"webauthn.get","challenge":"Y2hhbGxlbmdl","origin":"https://demo.tandry.dev","crossOrigin":false})";
  EXPECT_EQ(*record, json::parse(R"({"id":"-wE","rawId":"-wE","type":"public-key",
      "authenticatorAttachment":"cross-platform",
      "response":{"authenticatorData":"YXV0aC1kYXRh","signature":"c2ln","userHandle":"dXNlcg",
                  "clientDataJSON":")" +
                                 base64URLEncoded(clientData) + R"("}})"));
  ASSERT_EQ(authenticator.requests.size(), 1u);
  EXPECT_EQ(authenticator.requests[0],
            (PasskeyAuthenticator::Request{
                "demo.tandry.dev", sha256(clientData), {"cred-1"}, "required", std::string("\x01\x02"), "ada"}));
}

TEST(PasskeyCeremony, AttestationCarriesTheObjectAndClientDataOnly) {
  SubstituteAuthenticator authenticator;
  authenticator.where = "usb";
  auto record = ceremony(true, authenticator);
  ASSERT_TRUE(record) << record.error().message;
  EXPECT_FALSE(record->contains("authenticatorAttachment")) << "an attachment WebAuthn does not name is left out";
  EXPECT_EQ((*record)["response"]["attestationObject"], "YXR0ZXN0YXRpb24");
  auto data = base64URLDecoded((*record)["response"]["clientDataJSON"].get<std::string>());
  EXPECT_EQ(json::parse(*data)["type"], "webauthn.create");
  EXPECT_EQ((*record)["response"].size(), 2u);
  EXPECT_EQ(authenticator.requests[0].clientDataHash, sha256(*data));
}

TEST(PasskeyCeremony, IncompleteAnswersFail) {
  SubstituteAuthenticator authenticator;
  authenticator.assertion = PasskeyAuthenticator::Assertion{"id", "", "sig", {}};
  authenticator.registration = PasskeyAuthenticator::Registration{"id", ""};
  auto assertion = ceremony(false, authenticator);
  ASSERT_FALSE(assertion);
  EXPECT_EQ(assertion.error().code, "passkey_failed");
  EXPECT_EQ(assertion.error().message, "the system answered with a credential that is not a passkey assertion");
  auto creation = ceremony(true, authenticator);
  ASSERT_FALSE(creation);
  EXPECT_EQ(creation.error().message, "the system answered without the new passkey's attestation");
  authenticator.assertion = PasskeyAuthenticator::Assertion{"id", "data", "sig", {}};
  auto withoutHandle = ceremony(false, authenticator);
  ASSERT_TRUE(withoutHandle);
  EXPECT_FALSE((*withoutHandle)["response"].contains("userHandle"));
}

TEST(PasskeyCeremony, AuthenticatorFailuresMapToTheSignInErrors) {
  struct Case {
    int status;
    std::string code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {PasskeyAuthenticator::noDevice, "passkey_unavailable",
       "No security key or other passkey authenticator is connected to this computer."},
      {FIDO_ERR_OPERATION_DENIED, "passkey_cancelled", "The passkey sheet was dismissed."},
      {FIDO_ERR_KEEPALIVE_CANCEL, "passkey_cancelled", "The passkey sheet was dismissed."},
      {FIDO_ERR_USER_ACTION_TIMEOUT, "passkey_cancelled", "The passkey sheet was dismissed."},
      {FIDO_ERR_ACTION_TIMEOUT, "passkey_cancelled", "The passkey sheet was dismissed."},
      {FIDO_ERR_CREDENTIAL_EXCLUDED, "passkey_exists", "This device already holds a passkey for the account."},
      {FIDO_ERR_NO_CREDENTIALS, "passkey_unavailable",
       "No passkey for this app is on this device or on a connected security key."},
      {FIDO_ERR_PIN_REQUIRED, "passkey_failed",
       "The passkey request failed (FIDO_ERR_PIN_REQUIRED, 54): check that the security key is connected and that "
       "the project serves the app's relying party."},
      {1234, "passkey_failed",
       "The passkey request failed (FIDO_ERR_UNKNOWN, 1234): check that the security key is connected and that "
       "the project serves the app's relying party."},
  };
  for (const Case& c : cases) {
    SubstituteAuthenticator authenticator;
    authenticator.assertion = std::unexpected(c.status);
    auto record = ceremony(false, authenticator);
    ASSERT_FALSE(record) << c.status;
    EXPECT_EQ(record.error().op, "Passkey");
    EXPECT_EQ(record.error().status, 0);
    EXPECT_EQ(record.error().code, c.code) << c.status;
    EXPECT_EQ(record.error().message, c.message) << c.status;
  }
}

TEST(CBOR, AttestationObjectAndByteStrings) {
  std::string authData(300, '\x07');
  std::string object = CBOR::attestationObject("none", "", authData);
  std::string expected = std::string(
                             "\xa3\x63"
                             "fmt"
                             "\x64"
                             "none"
                             "\x67"
                             "attStmt"
                             "\xa0"
                             "\x68"
                             "authData"
                             "\x59\x01\x2c") +
                         authData;
  EXPECT_EQ(object, expected);
  EXPECT_EQ(CBOR::byteStringContent(CBOR::bytes(authData)), authData);
  EXPECT_EQ(CBOR::byteStringContent(CBOR::bytes("")), "");
  EXPECT_EQ(CBOR::byteStringContent(std::string("\x43"
                                                "ab",
                                                3)),
            std::nullopt)
      << "shorter than it says";
  EXPECT_EQ(CBOR::byteStringContent(CBOR::text("ab")), std::nullopt);
  EXPECT_EQ(CBOR::head(0, 0x10000), std::string("\x1a\x00\x01\x00\x00", 5));
}

TEST(SignInSystem, SignInWithAppleIsUnavailable) {
  std::expected<AppleCredential, TandryError> credential;
  const std::string nonce = "n";
  Testing::runTask([&]() -> Runtime::Task<void> { credential = co_await SignInSystem::live().apple(nonce); });
  ASSERT_FALSE(credential);
  EXPECT_EQ(credential.error().op, "SignInWithApple");
  EXPECT_EQ(credential.error().code, "unavailable");
  EXPECT_EQ(SignInSystem::live().bundle, "app.corvane.mac");
}

}  // namespace
}  // namespace Tandry
