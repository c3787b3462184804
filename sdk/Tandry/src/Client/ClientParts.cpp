/*
 * Small factories that wire signing, tokens and refreshing into the transports and the session
 * manager. Each returns a function that holds shared pointers to what it needs, so nothing runs
 * until a request calls it. The two proof factories share signedProof(), and the two token
 * factories take their token from the same session manager. Failures of the device key become a
 * TandryError, so a request that cannot be signed is reported instead of sent without a proof.
 */
#include "ClientParts.hpp"

#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/Proof/DPoP.hpp"
#include "Tandry/HTTP/RetryingTransport.hpp"
#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Text/Texts.hpp"

#include <algorithm>
#include <array>

namespace Tandry::ClientParts {

namespace {

// The status is not set here, since no server answered.
TandryError signingFailure(const std::string& why) {
  TandryError error;
  error.op = "dpop";
  error.code = "dpop_key_unavailable";
  error.message = std::string(Texts::deviceKeyCannotSign) + why + std::string(Texts::requestNotSent);
  return error;
}

// A proof of the device's key for one request.
Runtime::Task<std::expected<std::optional<std::string>, TandryError>> signedProof(
    std::shared_ptr<DPoPSigner> signer, std::string method, URL url, std::optional<std::string> accessToken,
    std::optional<std::string> nonce, std::function<Date()> now) {
  auto key = co_await signer->key();
  if (!key) co_return std::unexpected(signingFailure(DPoPSigner::describe(key.error())));
  // A new identifier for each proof: servers may refuse a DPoP proof whose jti they have seen, so
  // a proof is made anew for every request and not kept.
  auto jti = Runtime::systemRandom()->uuid();
  auto made = DPoP::proof(*key, method, url.absoluteString(), accessToken, nonce, now(), jti);
  if (!made) co_return std::unexpected(signingFailure(made.error()));
  co_return std::optional<std::string>(std::move(*made));
}

// A coroutine with parameters by value, so the transport and the token live as long as the refresh
// does. A failed call is wrapped as a SessionFailure, which the session manager's rejection test
// can look into.
Runtime::Task<std::expected<TokenPair, SessionFailure>> refreshThrough(std::shared_ptr<TandryTransport> open,
                                                                       std::string refreshToken) {
  AuthAPI::Client api(std::move(open));
  AuthAPI::RefreshTokenRequest request{std::nullopt, std::move(refreshToken)};
  auto asking = api.refreshToken(request);
  auto pair = co_await std::move(asking);
  if (!pair) co_return std::unexpected(SessionFailure(pair.error()));
  co_return TokenPair{pair->accessToken, pair->refreshToken, pair->expiresIn, std::nullopt};
}

}  // namespace

// Strips every slash at both ends, so an address written with and without a final "/" gives the
// same text. The result serves as a key for stored data, so changing it would lose sight of what
// is already stored. A text of slashes alone gives an empty string.
std::string originText(const URL& url) {
  std::string text = url.absoluteString();
  auto first = text.find_first_not_of('/');
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of('/');
  return text.substr(first, last - first + 1);
}

HTTPTransport::Proof authPathProof(std::shared_ptr<DPoPSigner> signer, std::function<Date()> now) {
  // The captures belong to the returned function, not to the coroutine's frame, so that function
  // must outlive the tasks it starts.
  return
      [signer = std::move(signer), now = std::move(now)](
          std::string method, URL url,
          std::optional<std::string> nonce) -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
        // Only the auth service's own paths carry a device proof.
        if (!url.path.starts_with("/auth/")) co_return std::nullopt;
        // No access token is passed, so the proof is not bound to one, unlike those from
        // resourceProof().
        co_return co_await signedProof(signer, method, url, std::nullopt, nonce, now);
      };
}

HTTPTransport::ResourceProof resourceProof(std::shared_ptr<DPoPSigner> signer, std::function<Date()> now) {
  return
      [signer = std::move(signer), now = std::move(now)](
          std::string method, URL url, std::string accessToken,
          std::optional<std::string> nonce) -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
        co_return co_await signedProof(signer, method, url, std::optional<std::string>(accessToken), nonce, now);
      };
}

SessionManager::Refresher serviceRefresher(std::shared_ptr<TandryTransport> open) {
  // Not a coroutine itself: it hands copies to refreshThrough(), so the task does not depend on
  // this function staying alive.
  return [open = std::move(open)](std::string token) { return refreshThrough(open, std::move(token)); };
}

bool refusesRefreshToken(const TandryError& error) {
  static constexpr std::array<std::string_view, 7> refusals = {
      "invalid_token",          "token_reuse",       "token_expired", "session_revoked", "session_expired",
      "session_device_changed", "invalid_dpop_proof"};
  // Both parts must match. A 401 with an unlisted code, or "token_expired" with a 403, gives false
  // and does not count as a refusal.
  return error.status == 401 && std::ranges::find(refusals, error.code) != refusals.end();
}

Credentials::AccessToken sessionToken(std::shared_ptr<SessionManager> session) {
  return [session = std::move(session)]() -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
    auto fresh = co_await session->freshSession();
    if (!fresh) co_return std::unexpected(fresh.error().asTandryError("auth.session"));
    // With nobody signed in this is a success that holds nullopt, not an error.
    co_return *fresh;
  };
}

Credentials::AccessToken userToken(std::shared_ptr<SessionManager> session, std::string userId) {
  return [session = std::move(session),
          userId = std::move(userId)]() -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
    auto fresh = co_await session->freshSession();
    if (!fresh) co_return std::unexpected(fresh.error().asTandryError("auth.session"));
    // A missing token fails here as well as another user's, so unlike sessionToken() this never
    // succeeds without a token.
    if (*fresh && Session::userIdFromAccessToken(**fresh) == userId) co_return *fresh;
    SessionChangedError changed{"session_changed", std::string(Texts::noLongerUsers) + userId + "'s"};
    co_return std::unexpected(SessionFailure(changed).asTandryError("auth.session"));
  };
}

SessionManager::Sleep managerSleep(std::shared_ptr<const Runtime::Clock> clock) {
  // A wait of -2.5 becomes 0.0; positive waits pass through unchanged.
  return
      [sleep = RetryingTransport::sleepOn(std::move(clock))](double seconds) { return sleep(std::max(0.0, seconds)); };
}

}  // namespace Tandry::ClientParts
