#pragma once

#include "Tandry/Secure/KeychainUnreadable.hpp"
#include "Tandry/Session/SessionChangedError.hpp"
#include "Tandry/Session/SessionEndReason.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <exception>
#include <string>
#include <string_view>
#include <variant>

namespace Tandry {

// Why an operation on the session failed: the service's or the store's error, the session changing
// under the operation, or a failure of the application's own keeper (a TandrySessionEnded, or
// whatever else it threw), kept as it was thrown.
struct SessionFailure {
  using Cause = std::variant<TandryError, SessionChangedError, std::exception_ptr>;

  SessionFailure(TandryError error) : cause(std::move(error)) {}
  SessionFailure(SessionChangedError error) : cause(std::move(error)) {}
  SessionFailure(std::exception_ptr thrown) : cause(std::move(thrown)) {}
  // A store that cannot be read now: "keychain_unavailable" of "auth.session".
  SessionFailure(const KeychainUnreadable& unreadable);

  const TandryError* tandryError() const { return std::get_if<TandryError>(&cause); }
  const SessionChangedError* sessionChanged() const { return std::get_if<SessionChangedError>(&cause); }
  // The keeper's failure, when it is one.
  std::exception_ptr thrown() const;

  std::string description() const;
  // The failure as the SDK's error, for a transport's caller: a TandryError unchanged, a change of
  // session as "session_changed", a session the application ended as "session_ended", any other
  // failure of the keeper as "session_unavailable"; `op` names the operation of the made errors.
  TandryError asTandryError(std::string_view op) const;
  // The reason to record when this failure ends the session.
  SessionEndReason endReason() const;

  Cause cause;
};

}  // namespace Tandry
