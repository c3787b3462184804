#pragma once

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Session/SessionStore.hpp"

namespace Tandry {

// A session kept in this process's memory only.
class MemorySessionStore final : public SessionStore {
 public:
  std::expected<std::optional<Session>, KeychainUnreadable> load() override;
  bool save(const Session& session) override;
  bool clear() override;
  std::expected<bool, TandryError> store(const Session& session) override;

 private:
  Locked<std::optional<Session>> held_;
};

}  // namespace Tandry
