#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Immutable storage shared between copies of a chat state. A state is copied to every reader and
// compared with the one before on every change, so copying costs a pointer and two values that
// share storage are equal without a look at their elements.
//
// Threads: every value here may be copied, read and destroyed on any thread at once; none is
// changed after it is built (a Text's buffer only grows past what any Text of it shows).
namespace Tandro::ChatStorage {

// How many comparisons had to look inside storage because the two sides did not share it. A test
// hook only: it shows that an unchanged copy is compared without visiting its items.
std::uint64_t deepComparisons();
void countDeepComparison();

// One immutable value behind a shared pointer. The default value is one empty value per type,
// shared by every default, so that two empty ones compare equal at once.
template <class T>
class Shared {
 public:
  Shared() : value_(empty()) {}
  Shared(T value) : value_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit on purpose

  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  const T& get() const { return *value_; }
  bool sharesStorageWith(const Shared& other) const { return value_ == other.value_; }

  friend bool operator==(const Shared& a, const Shared& b) {
    if (a.value_ == b.value_) return true;
    countDeepComparison();
    return *a.value_ == *b.value_;
  }

 private:
  static const std::shared_ptr<const T>& empty() {
    static const std::shared_ptr<const T> none = std::make_shared<const T>();
    return none;
  }
  std::shared_ptr<const T> value_;
};

// An immutable array. Arrays of different lengths are unequal without a look at an element.
template <class T>
class List {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  List() : items_(none()) {}
  List(std::vector<T> items)  // NOLINT: implicit on purpose
      : items_(items.empty() ? none() : std::make_shared<const std::vector<T>>(std::move(items))) {}

  std::size_t size() const { return items_->size(); }
  bool empty() const { return items_->empty(); }
  const T& operator[](std::size_t index) const { return (*items_)[index]; }
  const T& front() const { return items_->front(); }
  const T& back() const { return items_->back(); }
  const_iterator begin() const { return items_->begin(); }
  const_iterator end() const { return items_->end(); }
  const std::vector<T>& vector() const { return *items_; }
  bool sharesStorageWith(const List& other) const { return items_ == other.items_; }

  friend bool operator==(const List& a, const List& b) {
    if (a.items_ == b.items_) return true;
    if (a.items_->size() != b.items_->size()) return false;
    countDeepComparison();
    return *a.items_ == *b.items_;
  }

 private:
  static const std::shared_ptr<const std::vector<T>>& none() {
    static const std::shared_ptr<const std::vector<T>> none = std::make_shared<const std::vector<T>>();
    return none;
  }
  std::shared_ptr<const std::vector<T>> items_;
};

// An immutable value that may be absent: a shared pointer that holds nothing when there is no
// value. Two absent ones are equal, an absent one equals no present one.
template <class T>
class Maybe {
 public:
  Maybe() = default;
  Maybe(std::nullopt_t) {}  // NOLINT: implicit on purpose
  Maybe(T value) : value_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit on purpose

  explicit operator bool() const { return value_ != nullptr; }
  bool has_value() const { return value_ != nullptr; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  const T* get() const { return value_.get(); }
  bool sharesStorageWith(const Maybe& other) const { return value_ == other.value_; }

  friend bool operator==(const Maybe& a, const Maybe& b) {
    if (a.value_ == b.value_) return true;
    if (!a.value_ || !b.value_) return false;
    countDeepComparison();
    return *a.value_ == *b.value_;
  }

 private:
  std::shared_ptr<const T> value_;
};

// Immutable UTF-8 bytes: a window onto a shared buffer. Cutting a text shares its buffer, and a
// text that ends where its buffer was last written grows in place, so a response streamed in
// small chunks is copied a logarithmic number of times, not once per chunk.
class Text {
 public:
  Text() = default;
  explicit Text(std::string_view bytes);

  std::string_view view() const { return buffer_ ? std::string_view(buffer_->bytes.get() + offset_, size_) : std::string_view(); }
  operator std::string_view() const { return view(); }  // NOLINT: implicit on purpose
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The bytes from `start`, at most `count` of them (clamped to the text), sharing storage.
  Text slice(std::size_t start, std::size_t count) const;
  // Whether this text begins with all of `prefix` because it shares its bytes (no bytes are read).
  bool extends(const Text& prefix) const {
    return prefix.size_ == 0 || (buffer_ == prefix.buffer_ && offset_ == prefix.offset_ && size_ >= prefix.size_);
  }
  // This text followed by `more`.
  Text plus(std::string_view more) const;

  friend bool operator==(const Text& a, const Text& b) {
    if (a.size_ != b.size_) return false;
    if (a.size_ == 0 || (a.buffer_ == b.buffer_ && a.offset_ == b.offset_)) return true;
    countDeepComparison();
    return a.view() == b.view();
  }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }

 private:
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    // How far the buffer is claimed: only a text that ends here may claim and write past it.
    std::atomic<std::size_t> reserved{0};
    // How far the claimed bytes are written; bytes below it never change again.
    std::atomic<std::size_t> written{0};
  };
  Text(std::shared_ptr<Buffer> buffer, std::size_t offset, std::size_t size)
      : buffer_(std::move(buffer)), offset_(offset), size_(size) {}
  static Text fresh(std::string_view first, std::string_view second);

  std::shared_ptr<Buffer> buffer_;
  std::size_t offset_ = 0;
  std::size_t size_ = 0;
};

}  // namespace Tandro::ChatStorage
