#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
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

// An immutable array: a run of elements in a shared buffer, followed by a few elements of its own.
// Arrays of different lengths are unequal without a look at an element. An array that ends where
// its buffer was last written grows in place (`plus`), and `followedBy` hands on the buffer with
// new last elements, so an array rebuilt after every change at its end (a streamed response's
// parts) costs the change, not a copy of what came before.
template <class T>
class List {
  // Elements are constructed once in raw storage below `capacity` and never change again; only
  // an array that ends at the buffer's claimed end may claim and construct past it.
  struct Buffer {
    explicit Buffer(std::size_t room) : capacity(room), items(static_cast<T*>(::operator new(sizeof(T) * room, std::align_val_t(alignof(T))))) {}
    ~Buffer() {
      std::size_t made = written.load(std::memory_order_acquire);
      for (std::size_t index = 0; index < made; ++index) items[index].~T();
      ::operator delete(items, std::align_val_t(alignof(T)));
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    std::size_t capacity;
    T* items;
    std::atomic<std::size_t> reserved{0};
    std::atomic<std::size_t> written{0};
  };

 public:
  using value_type = T;
  class const_iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    using iterator_category = std::forward_iterator_tag;
    const_iterator() = default;
    const_iterator(const List* list, std::size_t index) : list_(list), index_(index) {}
    const T& operator*() const { return (*list_)[index_]; }
    const T* operator->() const { return &(*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

   private:
    const List* list_ = nullptr;
    std::size_t index_ = 0;
  };

  List() = default;
  List(std::vector<T> items) {  // NOLINT: implicit on purpose
    const std::size_t count = items.size();
    if (count > 0) *this = joined(List(), std::move(items), count);
  }

  std::size_t size() const { return headSize_ + tail_.size(); }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t index) const { return index < headSize_ ? head_->items[index] : tail_[index - headSize_]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  std::vector<T> vector() const { return std::vector<T>(begin(), end()); }
  bool sharesStorageWith(const List& other) const {
    return head_ == other.head_ && headSize_ == other.headSize_ && tail_.sharesStorageWith(other.tail_);
  }

  // This array followed by `more`: in place when this array ends where its buffer was last
  // written and there is room, otherwise in a buffer of its own.
  List plus(std::vector<T> more) const {
    if (more.empty()) return *this;
    if (head_ && tail_.empty()) {
      std::size_t claimed = headSize_;
      if (headSize_ + more.size() <= head_->capacity &&
          head_->reserved.compare_exchange_strong(claimed, headSize_ + more.size(), std::memory_order_acq_rel)) {
        for (std::size_t index = 0; index < more.size(); ++index) new (head_->items + headSize_ + index) T(std::move(more[index]));
        head_->written.store(headSize_ + more.size(), std::memory_order_release);
        return List(head_, headSize_ + more.size(), {});
      }
    }
    // Room to grow: an array that grows is usually grown on.
    std::size_t count = size() + more.size();
    return joined(*this, std::move(more), std::max<std::size_t>(count + count / 2, 4));
  }
  // This array's buffer followed by `last` in place of any elements of its own: what was written
  // is shared, not copied.
  List followedBy(std::vector<T> last) const {
    if (!tail_.empty()) return List(vector()).followedBy(std::move(last));
    return List(head_, headSize_, Tail(std::move(last)));
  }

  friend bool operator==(const List& a, const List& b) {
    if (a.size() != b.size()) return false;
    if (a.head_ == b.head_ && a.headSize_ == b.headSize_ && a.tail_.sharesStorageWith(b.tail_)) return true;
    countDeepComparison();
    std::size_t shared = a.head_ == b.head_ ? std::min(a.headSize_, b.headSize_) : 0;
    for (std::size_t index = shared; index < a.size(); ++index)
      if (!(a[index] == b[index])) return false;
    return true;
  }

 private:
  // The elements after the buffer's, none for most arrays.
  class Tail {
   public:
    Tail() = default;
    explicit Tail(std::vector<T> items)
        : items_(items.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(items))) {}
    std::size_t size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return !items_; }
    const T& operator[](std::size_t index) const { return (*items_)[index]; }
    bool sharesStorageWith(const Tail& other) const { return items_ == other.items_; }

   private:
    std::shared_ptr<const std::vector<T>> items_;
  };
  // `first` and `more` in a new buffer with room for `room` elements.
  static List joined(const List& first, std::vector<T> more, std::size_t room) {
    std::size_t count = first.size() + more.size();
    auto buffer = std::make_shared<Buffer>(room);
    std::size_t at = 0;
    for (const auto& item : first) new (buffer->items + at++) T(item);
    for (auto& item : more) new (buffer->items + at++) T(std::move(item));
    buffer->reserved.store(count, std::memory_order_relaxed);
    buffer->written.store(count, std::memory_order_release);
    return List(std::move(buffer), count, {});
  }
  List(std::shared_ptr<Buffer> head, std::size_t headSize, Tail tail)
      : head_(std::move(head)), headSize_(headSize), tail_(std::move(tail)) {}

  std::shared_ptr<Buffer> head_;
  std::size_t headSize_ = 0;
  Tail tail_;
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
