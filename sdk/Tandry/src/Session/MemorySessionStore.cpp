/*
 * Holds the session in memory behind a lock, so save, store and clear report success, and load
 * hands out a copy rather than a reference into the guarded value.
 */
#include "Tandry/Session/MemorySessionStore.hpp"

namespace Tandry {

std::expected<std::optional<Session>, KeychainUnreadable> MemorySessionStore::load() {
  return held_.withLock([](auto& held) { return held; });
}

bool MemorySessionStore::save(const Session& session) {
  held_.withLock([&](auto& held) { held = session; });
  return true;
}

bool MemorySessionStore::clear() {
  held_.withLock([](auto& held) { held.reset(); });
  return true;
}

std::expected<bool, TandryError> MemorySessionStore::store(const Session& session) { return save(session); }

}  // namespace Tandry
