#pragma once

#include "Tandry/Runtime/Task.hpp"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace Tandry {

// A FIDO2 authenticator (a security key, or a substitute in tests). Byte strings are raw bytes.
// Failures are FIDO status numbers (libfido2's FIDO_ERR_ values), or `noDevice`.
class PasskeyAuthenticator {
 public:
  static constexpr int noDevice = -1000;

  struct Request {
    std::string relyingParty;
    // SHA-256 of the client data JSON.
    std::string clientDataHash;
    // Allowed (assertion) or excluded (creation) credential ids.
    std::vector<std::string> credentials;
    std::optional<std::string> userVerification;
    std::optional<std::string> userID;
    std::optional<std::string> userName;
    friend bool operator==(const Request&, const Request&) = default;
  };
  struct Assertion {
    std::string credentialID;
    std::string authenticatorData;
    std::string signature;
    std::optional<std::string> userHandle;
  };
  struct Registration {
    std::string credentialID;
    // The CBOR attestation object: fmt, attStmt and authData.
    std::string attestationObject;
  };

  virtual ~PasskeyAuthenticator() = default;
  // "platform" or "cross-platform", as WebAuthn names where the authenticator sits.
  virtual std::optional<std::string> attachment() const = 0;
  virtual Runtime::Task<std::expected<Assertion, int>> getAssertion(const Request& request) = 0;
  virtual Runtime::Task<std::expected<Registration, int>> makeCredential(const Request& request) = 0;
};

}  // namespace Tandry
