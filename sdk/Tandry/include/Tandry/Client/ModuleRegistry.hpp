#pragma once

#include <any>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Tandry {

// The add-on libraries' state, one instance per key, owned by the client for its lifetime. Keys
// are compared by their whole length, so keys that hold NUL separators stay apart.
class ModuleRegistry {
 public:
  // The instance kept under the key when it is a T; otherwise the factory's, kept in its place
  // (a value of another type is replaced). The factory runs under the registry's lock: it must
  // not ask this registry for a module.
  template <class T, class Make>
  std::shared_ptr<T> module(const std::string& key, Make&& make) {
    std::lock_guard guard(lock_);
    auto found = instances_.find(key);
    if (found != instances_.end())
      if (auto kept = std::any_cast<std::shared_ptr<T>>(&found->second)) return *kept;
    std::shared_ptr<T> made = std::forward<Make>(make)();
    instances_[key] = made;
    return made;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::any> instances_;
};

}  // namespace Tandry
