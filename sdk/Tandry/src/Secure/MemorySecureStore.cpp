#include "Tandry/Secure/MemorySecureStore.hpp"

#include "Tandry/Secure/SecureItemStatus.hpp"

namespace Tandry {

SecureItemFetch MemorySecureStore::fetch(const SecureItemQuery& query) {
  return items_.withLock([&](auto& items) -> SecureItemFetch {
    auto found = items.find(query);
    if (found == items.end()) return {SecureItemStatus::notFound, std::nullopt};
    return {SecureItemStatus::success, found->second.data};
  });
}

std::int32_t MemorySecureStore::add(const SecureItemQuery& query, std::string_view data, std::string_view accessible) {
  return items_.withLock([&](auto& items) {
    auto [_, added] = items.try_emplace(query, Item{std::string(data), std::string(accessible)});
    return added ? SecureItemStatus::success : SecureItemStatus::duplicateItem;
  });
}

std::int32_t MemorySecureStore::update(const SecureItemQuery& query, std::string_view data,
                                       std::string_view accessible) {
  return items_.withLock([&](auto& items) {
    auto found = items.find(query);
    if (found == items.end()) return SecureItemStatus::notFound;
    found->second = Item{std::string(data), std::string(accessible)};
    return SecureItemStatus::success;
  });
}

std::int32_t MemorySecureStore::remove(const SecureItemQuery& query) {
  return items_.withLock(
      [&](auto& items) { return items.erase(query) ? SecureItemStatus::success : SecureItemStatus::notFound; });
}

std::optional<MemorySecureStore::Item> MemorySecureStore::item(const SecureItemQuery& query) {
  return items_.withLock([&](auto& items) -> std::optional<Item> {
    auto found = items.find(query);
    if (found == items.end()) return std::nullopt;
    return found->second;
  });
}

}  // namespace Tandry
