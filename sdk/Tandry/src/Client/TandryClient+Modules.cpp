/*
 * The parts of the client that add-on modules and applications use: listeners, keychain items,
 * preferred languages and transports to backends. Registering a listener returns a function that
 * removes it and holds only a weak pointer, so keeping it does not keep the client or session
 * alive. State reached from several threads sits behind locks that are held just long enough to
 * copy or swap a value. Backend transports share the client's session and are made only for the
 * project's own origins.
 */
#include "Tandry/Client/RefreshOn401.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Call/CommonHeaders.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/HTTP/RetryingTransport.hpp"
#include "Tandry/Text/Texts.hpp"

#include <algorithm>

// Modules, hooks, app events, add-on keychain items, languages and backend addresses.

namespace Tandry {

namespace {

// commonHeaders() joins tags unquoted, so a comma, semicolon or line break inside one would alter
// the header. "de-AT" passes, "de;q=0.5" and an empty tag do not.
bool looksLikeLanguageTag(const std::string& tag) {
  return !tag.empty() && std::ranges::all_of(tag, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Paths are not compared, so two addresses that differ only in their path share an origin.
bool sameOrigin(const URL& a, const URL& b) {
  return a.scheme == b.scheme && a.host == b.host && a.effectivePort() == b.effectivePort();
}

}  // namespace

TandryClient::Remover TandryClient::onSessionChange(SessionHandler handler) {
  // The manager also passes a flag, which is dropped here, so handlers see just the event and the
  // session.
  auto id = session_->addListener([handler = std::move(handler)](AuthEvent event, const std::optional<Session>& session,
                                                                 bool) { handler(event, session); });
  return [weak = std::weak_ptr<SessionManager>(session_), id] {
    if (auto session = weak.lock()) session->removeListener(id);
  };
}

Runtime::Task<void> TandryClient::onSignOut(const std::string& name, const SessionManager::SignOutHook& hook) {
  return session_->setSignOutHook(name, hook);
}

TandryClient::Remover TandryClient::onAppEvent(AppEventHandler handler) {
  // The random id lets the same handler be added twice and each registration be removed on its
  // own.
  auto id = Runtime::systemRandom()->uuid();
  appEvents_.withLock([&](auto& handlers) { handlers[id] = std::move(handler); });
  return [weak = weak_from_this(), id] {
    if (auto client = weak.lock()) client->appEvents_.withLock([&](auto& handlers) { handlers.erase(id); });
  };
}

void TandryClient::appEvent(const std::string& name, const Properties& properties) {
  // Handlers are copied under the lock and called after it is released, so one may add or remove
  // handlers without a deadlock. One removed in the meantime can still get this event.
  auto handlers = appEvents_.withLock([](const auto& kept) {
    std::vector<AppEventHandler> copy;
    for (const auto& entry : kept) copy.push_back(entry.second);
    return copy;
  });
  for (const auto& handler : handlers) handler(name, properties);
}

std::optional<TandryKeychainItem> TandryClient::keychainItem(const std::string& name) const {
  if (!modulePlace_) return std::nullopt;
  // The origin is part of the account name, so the same item name used with two services gives two
  // separate items.
  return TandryKeychainItem{KeychainItem(name + "|" + origin_, *modulePlace_, "io.tandry.sdk",
                                         std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly),
                                         wiring_.signing, wiring_.secureItems)};
}

void TandryClient::setPreferredLanguages(const std::optional<std::vector<std::string>>& languages) {
  std::optional<std::vector<std::string>> kept;
  if (languages) {
    std::vector<std::string> tags;
    for (const auto& tag : *languages)
      if (looksLikeLanguageTag(tag)) tags.push_back(tag);
    // If no tag passes, kept stays empty and the preference is cleared: an empty list has the same
    // effect as nullopt. From {"de", "x,y"} only "de" is kept.
    if (!tags.empty()) kept = std::move(tags);
  }
  preferredLanguages_->withLock([&](auto& stored) { stored = std::move(kept); });
}

std::optional<std::vector<std::string>> TandryClient::preferredLanguages() {
  // Returns a copy made under the lock, so a later change does not affect it.
  return preferredLanguages_->withLock([](const auto& stored) { return stored; });
}

std::expected<std::shared_ptr<BackendTransport>, ConfigurationError> TandryClient::backendTransport(
    const std::string& machine) {
  // The first backend with that name wins, and its address still goes through the checks of the
  // other overload.
  for (const auto& backend : configuration_.backends)
    if (backend.machine == machine) return backendTransport(backend.url);
  std::string message = std::string(Texts::noBackendNamed) + machine;
  if (!configuration_.backends.empty()) {
    std::vector<std::string> names;
    for (const auto& backend : configuration_.backends) names.push_back(backend.machine);
    // Sorts a copy of the names, so the message reads the same whatever the order in the
    // configuration.
    std::ranges::sort(names);
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : ", ") + name;
    message += std::string(Texts::itHas) + joined + ")";
  }
  return std::unexpected(ConfigurationError::missing(std::move(message)));
}

std::expected<std::shared_ptr<BackendTransport>, ConfigurationError> TandryClient::backendTransport(const URL& url) {
  // The checked address, not the one passed in, is what gets compared and used from here on.
  auto checked = TandryConfiguration::checkAddress(url.absoluteString(), Texts::backendLabel);
  if (!checked) return std::unexpected(checked.error());
  // The user's token and proof go to the project's own origins only: an address named at run time
  // that is neither the service nor a configured backend gets no transport.
  const bool own = sameOrigin(*checked, configuration_.url) ||
                   std::ranges::any_of(configuration_.backends,
                                       [&](const auto& backend) { return sameOrigin(*checked, backend.url); });
  if (!own)
    return std::unexpected(ConfigurationError::invalid(std::string(Texts::backendLabel) +
                                                       std::string(Texts::notOwnOrigin) + url.absoluteString()));
  // One HTTP transport serves both routes: inside the retrying chain for send(), and directly for
  // stream() and sendOnce(). It is therefore copied into the chain first and moved only at the
  // end.
  auto http = userTransport(*checked, Credentials{}, false);
  // Retrying wraps refreshing, so each attempt can renew the token by itself. The other way round,
  // a refresh would start the retries over.
  auto calls = std::make_shared<RetryingTransport>(std::make_shared<RefreshOn401>(http, session_), RetryPolicy{3, 30.0},
                                                   RetryingTransport::sleepOn(wiring_.clock), Runtime::systemRandom(),
                                                   callBudget());
  return std::make_shared<BackendTransport>(std::move(calls), std::move(http), session_);
}

// Carries the publishable key alone, with no user token and no device proof. It is given no
// preferred languages, so it sends the system's.
std::shared_ptr<HTTPTransport> TandryClient::keyTransport(const TandryConfiguration& configuration,
                                                          HTTPTransport::Fetch fetch,
                                                          std::shared_ptr<HTTPSession> httpSession) {
  auto made = std::make_shared<HTTPTransport>(
      configuration.url, Credentials::publishable(configuration.publishableKey), true, nullptr,
      [] { return commonHeaders(std::nullopt); }, nullptr, nullptr, std::move(httpSession));
  made->fetch = std::move(fetch);
  return made;
}

}  // namespace Tandry
