/*
 * Opens the session an application stored in its shared keychain group, without building a client.
 * Two transports are made: one with the publishable key, which refreshes tokens, and one with the
 * user's token, which goes to the caller. Both sign with the same device key, and one session
 * manager supplies tokens to the second and refreshes them through the first. The result is
 * nullopt when there is no shared group or no session in it.
 */
#include "Tandry/Client/RefreshOn401.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Call/CommonHeaders.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Session/KeychainSessionStore.hpp"

#include "ClientParts.hpp"

// The application's session read from an extension of it, with no client.

namespace Tandry {

Runtime::Task<std::optional<TandryClient::ExtensionSession>> TandryClient::extensionSession(
    TandryConfiguration configuration, HTTPTransport::Fetch fetch, Wiring wiring) {
  if (!configuration.keychainGroup) co_return std::nullopt;
  if (!wiring.secureItems) wiring.secureItems = systemSecureStore();
  const std::string origin = ClientParts::originText(configuration.url);
  // The application's shared group alone: the extension has no group of its own here.
  const KeychainPlace place{configuration.keychainGroup, std::nullopt};
  const std::string accessible(KeychainAccessible::afterFirstUnlockThisDeviceOnly);
  // Captures locals by reference, so it is for use inside this function only and must not be
  // stored.
  auto item = [&](std::string account) {
    return KeychainItem(std::move(account), place, "io.tandry.sdk", accessible, wiring.signing, wiring.secureItems);
  };
  std::function<Date()> now = [clock = wiring.clock] { return clock->wallNow(); };
  auto signer = std::make_shared<DPoPSigner>(item("dpop_key"), wiring.executor);
  // The system's languages, no observer and nothing recorded.
  HTTPTransport::Common common = [] { return commonHeaders(std::nullopt); };
  // Sends no user token: the session manager refreshes through this transport, and one that asked
  // the manager for a token would depend on itself.
  auto authHTTP = std::make_shared<HTTPTransport>(
      configuration.url, Credentials::publishable(configuration.publishableKey), true,
      ClientParts::authPathProof(signer, now), common, nullptr, nullptr, wiring.httpSession);
  // Copied here because the second transport takes the original by move further down.
  authHTTP->fetch = fetch;
  authHTTP->clock = wiring.clock;
  // A failure that carries no TandryError is not a refusal of the refresh token, so it gives
  // false.
  auto isRejected = [](const SessionFailure& failure) {
    auto error = failure.tandryError();
    return error && ClientParts::refusesRefreshToken(*error);
  };
  auto store = std::make_shared<KeychainSessionStore>(item("session"), origin);
  auto session = SessionManager::make({store, ClientParts::serviceRefresher(authHTTP), isRejected, origin, now,
                                       ClientParts::managerSleep(wiring.clock), 15, wiring.executor});
  auto current = co_await session->currentSession(false);
  if (!current) co_return std::nullopt;

  const std::string user = current->userId();
  Credentials credentials = Credentials::publishable(configuration.publishableKey);
  // Ties the transport to the user found now. If the application signs in someone else, requests
  // fail with "session_changed" instead of going out in the new user's name.
  credentials.accessToken = ClientParts::userToken(session, user);
  // No proof for the auth paths here; the resource proof, bound to the access token, takes its
  // place.
  auto userHTTP = std::make_shared<HTTPTransport>(configuration.url, std::move(credentials), true, nullptr, common,
                                                  nullptr, ClientParts::resourceProof(signer, now), wiring.httpSession);
  userHTTP->fetch = std::move(fetch);
  userHTTP->clock = wiring.clock;
  ExtensionSession answer;
  answer.user = user;
  answer.transport = std::make_shared<RefreshOn401>(userHTTP, session);
  answer.signedIn = [session]() -> Runtime::Task<std::optional<std::string>> {
    // Forced: the application may have signed someone else in since.
    auto now = co_await session->currentSession(true);
    if (!now) co_return std::nullopt;
    co_return now->userId();
  };
  co_return answer;
}

Runtime::Task<std::optional<TandryClient::ExtensionSession>> TandryClient::extensionSession(
    TandryConfiguration configuration, HTTPTransport::Fetch fetch) {
  // A default Wiring has its secure store filled in by the overload above when it is empty.
  return extensionSession(std::move(configuration), std::move(fetch), Wiring{});
}

}  // namespace Tandry
