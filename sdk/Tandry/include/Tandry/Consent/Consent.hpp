#pragma once

#include "Tandry/Configuration/ConsentOptions.hpp"
#include "Tandry/Secure/Installation.hpp"
#include "Tandry/Secure/KeychainPlace.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Session/AuthEvent.hpp"
#include "Tandry/Call/TandryTransport.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tandry {

// The privacy consent service as the client wires it: the project's scope and reference, the
// installation, the configured options, the transports for the device and for a user, and the
// signed-in user. Until choices are kept and synced, each key is in the state the configuration
// starts it in.
class Consent {
 public:
  struct Deps {
    std::string scope;
    std::string ref;
    std::shared_ptr<Installation> installation;
    std::optional<ConsentOptions> options;
    std::shared_ptr<TandryTransport> deviceTransport;
    std::function<std::shared_ptr<TandryTransport>(const std::string& userId)> userTransport;
    std::function<std::optional<std::string>()> sessionUser;
    std::function<Runtime::Task<std::optional<std::string>>()> currentUser;
    // Where the choices are kept: the keychain place, or none for the client's user defaults.
    std::optional<KeychainPlace> keychainStorage;
  };

  explicit Consent(Deps deps) : deps_(std::move(deps)) {}

  const Deps& deps() const { return deps_; }
  // The state the key is in, when the configuration names it.
  std::optional<ConsentState> state(const std::string& key) const {
    if (!deps_.options) return std::nullopt;
    auto found = deps_.options->start.find(key);
    if (found == deps_.options->start.end()) return std::nullopt;
    return found->second;
  }
  // Follows the session: a sign-in records its user, a sign-out or expiry forgets it; refreshes
  // and user updates change nothing.
  void sessionChanged(AuthEvent event, const std::optional<std::string>& userId, bool local) {
    (void)local;
    if (event == AuthEvent::signedIn && userId) user_.withLock([&](auto& user) { user = *userId; });
    if (event == AuthEvent::signedOut || event == AuthEvent::sessionExpired)
      user_.withLock([](auto& user) { user.reset(); });
  }
  std::optional<std::string> user() {
    return user_.withLock([](const auto& user) { return user; });
  }

 private:
  Deps deps_;
  Locked<std::optional<std::string>> user_;
};

}  // namespace Tandry
