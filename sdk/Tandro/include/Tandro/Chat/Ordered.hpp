#pragma once

#include <cstddef>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tandro {

// A map that keeps its keys in the order they were first set, with lookup in constant time: the
// first-seen order a chat shows comes without sorting. A key that is set again keeps its place.
// Values sit in a deque beside their keys, so reading them in order takes no lookup and a value
// keeps its address while others are added.
template <class K, class V>
class Ordered {
 public:
  const std::vector<K>& keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  bool contains(const K& key) const { return index_.contains(key); }

  const V* find(const K& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &values_[found->second];
  }
  V* find(const K& key) {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &values_[found->second];
  }
  // The key's place in `keys()`, or size() when it is not held.
  std::size_t indexOf(const K& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? keys_.size() : found->second;
  }
  const V& at(std::size_t index) const { return values_[index]; }
  V& at(std::size_t index) { return values_[index]; }

  // Stores the value; true when the key is new.
  bool set(const K& key, V value) {
    auto [found, inserted] = index_.try_emplace(key, keys_.size());
    if (!inserted) {
      values_[found->second] = std::move(value);
      return false;
    }
    keys_.push_back(key);
    values_.push_back(std::move(value));
    return true;
  }

  // Calls f with every key and value in key order.
  template <class F>
  void each(F&& f) const {
    for (std::size_t index = 0; index < keys_.size(); ++index) f(keys_[index], values_[index]);
  }

 private:
  std::vector<K> keys_;
  std::deque<V> values_;
  std::unordered_map<K, std::size_t> index_;
};

}  // namespace Tandro
