#pragma once
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace VezuveVor {

// A list that is built once and never changed, whose copies share one storage: the spoken words
// are held by the spoken list and by its time order at the same time without being copied.
// Equal when the elements are equal.
template <class T>
class SharedList {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;

  SharedList() = default;
  SharedList(std::vector<T> items) : items_(std::make_shared<const std::vector<T>>(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  const std::vector<T>& list() const { return items_ ? *items_ : empty_(); }
  operator const std::vector<T>&() const { return list(); }

  std::size_t size() const { return list().size(); }
  bool empty() const { return list().empty(); }
  const T& operator[](std::size_t i) const { return list()[i]; }
  const T& front() const { return list().front(); }
  const T& back() const { return list().back(); }
  const T* data() const { return list().data(); }
  const_iterator begin() const { return list().begin(); }
  const_iterator end() const { return list().end(); }

  bool operator==(const SharedList& other) const { return items_ == other.items_ || list() == other.list(); }

 private:
  static const std::vector<T>& empty_() {
    static const std::vector<T> none;
    return none;
  }
  std::shared_ptr<const std::vector<T>> items_;
};

}  // namespace VezuveVor
