#pragma once

#include "Tandry/Secure/KeychainItem.hpp"
#include "Tandry/Session/SessionStore.hpp"

namespace Tandry {

// The session in one secure item, as a small versioned JSON document (version 3; version 2 is
// read and upgraded). A document of another project reads as none and is left in place.
class KeychainSessionStore final : public SessionStore {
 public:
  KeychainSessionStore(KeychainItem item, std::string project);

  std::expected<std::optional<Session>, KeychainUnreadable> load() override;
  bool save(const Session& session) override;
  bool clear() override;
  std::expected<bool, TandryError> store(const Session& session) override;

  // The current document of a session; nothing when it cannot be encoded.
  std::optional<std::string> encode(const Session& session) const;

  KeychainItem item;
  std::string project;
};

}  // namespace Tandry
