#include "Tandry/SignInSystem/PasskeyCeremony.hpp"

#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/SHA256.hpp"
#include "Tandry/Text/Texts.hpp"

#include "FidoFunctions.hpp"

namespace Tandry {

namespace {

constexpr std::string_view passkeyOp = "Passkey";

TandryError passkeyError(std::string_view code, std::string_view message) {
  TandryError error;
  error.op = std::string(passkeyOp);
  error.code = std::string(code);
  error.message = std::string(message);
  return error;
}

std::string jsonText(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

PasskeyAuthenticator::Request requestFor(const PasskeyOptions& options, std::string_view type) {
  return {options.relyingParty, sha256(PasskeyCeremony::clientData(type, options)),
          options.credentials,  options.userVerification,
          options.userID,       options.userName};
}

std::optional<std::string> attachmentOf(const PasskeyAuthenticator& authenticator) {
  auto attachment = authenticator.attachment();
  if (attachment == "platform" || attachment == "cross-platform") return attachment;
  return std::nullopt;
}

}  // namespace

std::string PasskeyCeremony::clientData(std::string_view type, const PasskeyOptions& options) {
  return "{\"type\":" + jsonText(type) + ",\"challenge\":" + jsonText(base64URLEncoded(options.challenge)) +
         ",\"origin\":" + jsonText("https://" + options.relyingParty) + ",\"crossOrigin\":false}";
}

TandryError PasskeyCeremony::failure(int status) {
  switch (status) {
    case PasskeyAuthenticator::noDevice:
      return passkeyError("passkey_unavailable", Texts::noAuthenticator);
    case FIDO_ERR_OPERATION_DENIED:
    case FIDO_ERR_KEEPALIVE_CANCEL:
    case FIDO_ERR_USER_ACTION_TIMEOUT:
    case FIDO_ERR_ACTION_TIMEOUT:
      return passkeyError("passkey_cancelled", Texts::passkeyDismissed);
    case FIDO_ERR_CREDENTIAL_EXCLUDED:
      return passkeyError("passkey_exists", Texts::passkeyExists);
    case FIDO_ERR_NO_CREDENTIALS:
      return passkeyError("passkey_unavailable", Texts::noPasskey);
    default: {
      const FidoFunctions* fido = fidoFunctions();
      const std::string reason = fido ? fido->fido_strerr(status) : "unknown error";
      return passkeyError("passkey_failed", std::string(Texts::passkeyFailed) + reason + ", " + std::to_string(status) +
                                                std::string(Texts::passkeyFailedCheck));
    }
  }
}

Runtime::Task<std::expected<AuthAPI::WebAuthnAssertionResponse, TandryError>> PasskeyCeremony::assertion(
    const PasskeyOptions& options, PasskeyAuthenticator& authenticator) {
  const std::string data = clientData("webauthn.get", options);
  const PasskeyAuthenticator::Request request = requestFor(options, "webauthn.get");
  auto answer = co_await authenticator.getAssertion(request);
  if (!answer) co_return std::unexpected(failure(answer.error()));
  if (answer->credentialID.empty() || answer->authenticatorData.empty() || answer->signature.empty())
    co_return std::unexpected(passkeyError("passkey_failed", Texts::notAnAssertion));
  AuthAPI::WebAuthnAssertionResponse record;
  record.authenticatorAttachment = attachmentOf(authenticator);
  record.id = record.rawId = base64URLEncoded(answer->credentialID);
  record.response.authenticatorData = base64URLEncoded(answer->authenticatorData);
  record.response.clientDataJson = base64URLEncoded(data);
  record.response.signature = base64URLEncoded(answer->signature);
  if (answer->userHandle && !answer->userHandle->empty())
    record.response.userHandle = base64URLEncoded(*answer->userHandle);
  co_return record;
}

Runtime::Task<std::expected<AuthAPI::WebAuthnAttestationResponse, TandryError>> PasskeyCeremony::creation(
    const PasskeyOptions& options, PasskeyAuthenticator& authenticator) {
  const std::string data = clientData("webauthn.create", options);
  const PasskeyAuthenticator::Request request = requestFor(options, "webauthn.create");
  auto answer = co_await authenticator.makeCredential(request);
  if (!answer) co_return std::unexpected(failure(answer.error()));
  if (answer->credentialID.empty() || answer->attestationObject.empty())
    co_return std::unexpected(passkeyError("passkey_failed", Texts::noAttestation));
  AuthAPI::WebAuthnAttestationResponse record;
  record.authenticatorAttachment = attachmentOf(authenticator);
  record.id = record.rawId = base64URLEncoded(answer->credentialID);
  record.response.attestationObject = base64URLEncoded(answer->attestationObject);
  record.response.clientDataJson = base64URLEncoded(data);
  co_return record;
}

}  // namespace Tandry
