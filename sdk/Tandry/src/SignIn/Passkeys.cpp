/*
 * Runs the passkey flows for signing in, signing up, adding a passkey and stepping up. They share
 * one shape: the service begins, its options are parsed against the configuration, the system
 * asserts or creates a passkey, and the result goes back to the service. An error at any step ends
 * the flow, so nothing after it is called. Signing in and signing up end in start, which starts
 * the session, while stepping up changes the tokens of the session through its own call.
 */
#include "Tandry/SignIn/Passkeys.hpp"

#include "Tandry/Session/Session.hpp"
#include "Tandry/Text/Texts.hpp"

namespace Tandry {

namespace {

TokenPair tokensOf(const AuthAPI::LoginResult& answer) {
  return {answer.accessToken, answer.refreshToken, answer.expiresIn, std::nullopt};
}

}  // namespace

// The shared second half of signIn, which passes no user id, and signUp, which passes the id of
// the new account.
Runtime::Task<std::expected<AuthAPI::LoginResult, TandryError>> Passkeys::assertAndFinish(
    const JSONValue::Object& publicKey, const std::optional<std::string>& userId) const {
  const std::optional<std::string> noName;
  // The last argument is false where an existing passkey is asserted and true where one is
  // created.
  auto options = PasskeyOptions::parse(publicKey, configuration, "WebauthnLoginBegin", noName, false);
  if (!options) co_return std::unexpected(options.error());
  auto assertion = co_await system.assertPasskey(*options);
  if (!assertion) co_return std::unexpected(assertion.error());
  co_return co_await open.webauthnLoginFinish(*assertion, userId);
}

Runtime::Task<std::expected<AuthAPI::User, TandryError>> Passkeys::signIn() const {
  const std::optional<AuthAPI::WebAuthnLoginBeginRequest> noBody;
  auto begun = co_await open.webauthnLoginBegin(noBody);
  if (!begun) co_return std::unexpected(begun.error());
  const std::optional<std::string> noUser;
  auto finished = co_await assertAndFinish(begun->options.publicKey, noUser);
  if (!finished) co_return std::unexpected(finished.error());
  // start is a coroutine that takes both by reference, so they are locals of this frame, which
  // lives until the await is over.
  const TokenPair tokens = tokensOf(*finished);
  const std::optional<AuthAPI::User> user = finished->user;
  co_return co_await start.start(tokens, user);
}

// Registers the passkey first and then signs in with it, because the tokens come from the login
// and not from the registration. The system is therefore asked twice, once to create and once to
// assert.
Runtime::Task<std::expected<Passkeys::SignUpResult, TandryError>> Passkeys::signUp(
    const std::optional<std::string>& email, const std::optional<std::string>& displayName) const {
  AuthAPI::WebAuthnSignupBeginRequest request;
  request.identifier = email;
  request.userName = displayName;
  auto begun = co_await open.webauthnSignupBegin(request);
  if (!begun) co_return std::unexpected(begun.error());
  const std::string userId = begun->userId;
  // The name to fall back on is the email, then the display name; with neither it stays empty.
  const std::optional<std::string> fallback = email ? email : displayName;
  auto options = PasskeyOptions::parse(begun->options.publicKey, configuration, "WebauthnSignupBegin", fallback, true);
  if (!options) co_return std::unexpected(options.error());
  auto attestation = co_await system.createPasskey(*options);
  if (!attestation) co_return std::unexpected(attestation.error());
  auto registered = co_await open.webauthnSignupFinish(*attestation, userId);
  if (!registered) co_return std::unexpected(registered.error());

  AuthAPI::WebAuthnLoginBeginRequest loginRequest;
  loginRequest.userId = userId;
  auto loginBegun = co_await open.webauthnLoginBegin(loginRequest);
  if (!loginBegun) co_return std::unexpected(loginBegun.error());
  const std::optional<std::string> forUser = userId;
  auto finished = co_await assertAndFinish(loginBegun->options.publicKey, forUser);
  if (!finished) {
    // By now the passkey is registered and only the login is held up by the unconfirmed email, so
    // this is a result for the caller and not an error.
    if (finished.error().status == 403 && finished.error().code == "email_not_confirmed")
      co_return ConfirmationRequired{userId};
    co_return std::unexpected(finished.error());
  }
  // Both the user in the answer and the one named in the access token must be the account begun
  // above. If the account is "u1" and the token names "u2", the flow ends before start is called,
  // so no session begins.
  if (finished->user.id != userId || Session::userIdFromAccessToken(finished->accessToken) != userId) {
    TandryError error;
    error.op = "WebauthnLoginFinish";
    // The request itself succeeded; it is the content of the answer that is refused.
    error.status = 200;
    error.code = "invalid_answer";
    error.message = std::string(Texts::passkeySignUpAnsweredFor) + finished->user.id +
                    std::string(Texts::notTheAccount) + userId + std::string(Texts::noSessionStarted);
    co_return std::unexpected(std::move(error));
  }
  const TokenPair tokens = tokensOf(*finished);
  const std::optional<AuthAPI::User> user = finished->user;
  auto started = co_await start.start(tokens, user);
  if (!started) co_return std::unexpected(started.error());
  co_return std::move(*started);
}

Runtime::Task<std::expected<AuthAPI::WebAuthnRegisteredCredential, TandryError>> Passkeys::registerPasskey(
    const std::optional<std::string>& name, const std::optional<std::string>& userName) const {
  AuthAPI::WebAuthnRegisterBeginRequest request;
  request.name = name;
  request.userName = userName;
  auto begun = co_await api.webauthnRegisterBegin(request);
  if (!begun) co_return std::unexpected(begun.error());
  auto options =
      PasskeyOptions::parse(begun->options.publicKey, configuration, "WebauthnRegisterBegin", userName, true);
  if (!options) co_return std::unexpected(options.error());
  auto attestation = co_await system.createPasskey(*options);
  if (!attestation) co_return std::unexpected(attestation.error());
  co_return co_await api.webauthnRegisterFinish(*attestation);
}

// Asserts an existing passkey and trades it for a new access token, which the session then takes
// over.
Runtime::Task<std::expected<Session, TandryError>> Passkeys::stepUp() const {
  auto begun = co_await api.stepUpWebAuthnBegin();
  if (!begun) co_return std::unexpected(begun.error());
  const std::optional<std::string> noName;
  auto options = PasskeyOptions::parse(begun->publicKey, configuration, "StepUpWebAuthnBegin", noName, false);
  if (!options) co_return std::unexpected(options.error());
  auto assertion = co_await system.assertPasskey(*options);
  if (!assertion) co_return std::unexpected(assertion.error());
  AuthAPI::StepUpWebAuthnRequest request;
  request.authenticatorAttachment = assertion->authenticatorAttachment;
  request.clientExtensionResults = assertion->clientExtensionResults;
  request.id = assertion->id;
  request.rawId = assertion->rawId;
  request.response = assertion->response;
  request.type = assertion->type;
  // Tells the service which kind of step-up the copied assertion fields belong to.
  request.method = "webauthn";
  const auto body = AuthAPI::StepUpRequestValue::stepUpWebAuthnRequest(std::move(request));
  auto stepped = co_await start.api.stepUp(body);
  if (!stepped) co_return std::unexpected(stepped.error());
  // Only the access token and its lifetime are passed on; no refresh token goes with them.
  auto session = co_await start.session->stepUp(stepped->accessToken, stepped->expiresIn);
  if (!session) {
    // A session failure need not hold a TandryError; the other kinds are converted under the name
    // of this operation.
    if (const TandryError* error = session.error().tandryError()) co_return std::unexpected(*error);
    co_return std::unexpected(session.error().asTandryError("StepUp"));
  }
  co_return std::move(*session);
}

}  // namespace Tandry
