#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tandro {

// A map that keeps its keys in the order they were first set, with lookup in constant time: the
// first-seen order a chat shows comes without sorting. A key that is set again keeps its place.
template <class K, class V>
class Ordered {
 public:
  const std::vector<K>& keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  bool contains(const K& key) const { return byKey_.contains(key); }

  const V* find(const K& key) const {
    auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : &found->second.second;
  }
  V* find(const K& key) {
    auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : &found->second.second;
  }
  // The key's place in `keys()`, or size() when it is not held.
  std::size_t indexOf(const K& key) const {
    auto found = byKey_.find(key);
    return found == byKey_.end() ? keys_.size() : found->second.first;
  }
  const V& at(std::size_t index) const { return byKey_.find(keys_[index])->second.second; }

  // Stores the value; true when the key is new.
  bool set(const K& key, V value) {
    auto [found, inserted] = byKey_.try_emplace(key, keys_.size(), std::move(value));
    if (inserted)
      keys_.push_back(key);
    else
      found->second.second = std::move(value);
    return inserted;
  }

  // Calls f with every key and value in key order.
  template <class F>
  void each(F&& f) const {
    for (const auto& key : keys_) f(key, byKey_.find(key)->second.second);
  }

 private:
  std::vector<K> keys_;
  std::unordered_map<K, std::pair<std::size_t, V>> byKey_;
};

}  // namespace Tandro
