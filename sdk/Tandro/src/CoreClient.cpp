#include "Tandro/CoreClient.hpp"

namespace Tandro {

CoreClient::Made ModuleRegistry::module(const std::string& key, std::type_index type,
                                        const std::function<CoreClient::Made()>& make) {
  std::lock_guard guard(mutex_);
  auto found = entries_.find(key);
  if (found != entries_.end() && found->second.type == type) return found->second.value;
  auto made = make();
  entries_.insert_or_assign(key, Entry{type, made});
  return made;
}

}  // namespace Tandro
