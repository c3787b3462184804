#pragma once

#include "Tandry/SignInSystem/PasskeyAuthenticator.hpp"
#include "Tandry/SignInSystem/SignInSystem.hpp"

namespace Tandry {

// The client's side of a WebAuthn ceremony on this system: the client data JSON for the options'
// relying party and challenge (origin "https://" and the relying party), the authenticator asked
// with its hash, and its answer written as the contract's assertion or attestation record.
class PasskeyCeremony {
 public:
  static Runtime::Task<std::expected<AuthAPI::WebAuthnAssertionResponse, TandryError>> assertion(
      const PasskeyOptions& options, PasskeyAuthenticator& authenticator);
  static Runtime::Task<std::expected<AuthAPI::WebAuthnAttestationResponse, TandryError>> creation(
      const PasskeyOptions& options, PasskeyAuthenticator& authenticator);

  // "webauthn.get" or "webauthn.create", in the key order of the WebAuthn serialization.
  static std::string clientData(std::string_view type, const PasskeyOptions& options);
  // The error of a failed authenticator call (op "Passkey", status 0).
  static TandryError failure(int status);
};

}  // namespace Tandry
