#pragma once

#include "Tandry/Secure/KeychainUnreadable.hpp"
#include "Tandry/Session/Session.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <expected>
#include <optional>

namespace Tandry {

// Keeps at most one session between launches.
class SessionStore {
 public:
  virtual ~SessionStore() = default;
  // The kept session, or none; the store's failure when it cannot be read now.
  virtual std::expected<std::optional<Session>, KeychainUnreadable> load() = 0;
  // Keeps the session in place of any kept one; false when keeping failed.
  virtual bool save(const Session& session) = 0;
  // Forgets the kept session; false when that failed.
  virtual bool clear() = 0;
  // Keeps a session the SDK just started, like save, but gives the refusals that need the
  // application's attention as errors.
  virtual std::expected<bool, TandryError> store(const Session& session) = 0;
};

}  // namespace Tandry
