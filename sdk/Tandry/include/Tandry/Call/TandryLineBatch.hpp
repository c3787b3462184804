#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tandry {

// The texts of batches that were read, given back for the next ones to be read into: a stream's
// batches take no new memory once its first few are made, whichever thread lets them go.
class TandryTextPool {
 public:
  // An empty text, with the room of one given back when there is one.
  std::string take() {
    std::lock_guard lock(mutex_);
    if (texts_.empty()) return {};
    std::string text = std::move(texts_.back());
    texts_.pop_back();
    text.clear();
    return text;
  }
  // Kept while the pool holds fewer than a few; else let go.
  void give(std::string text) {
    if (text.capacity() == 0) return;
    std::lock_guard lock(mutex_);
    if (texts_.size() < kept) texts_.push_back(std::move(text));
  }

 private:
  // Room for what a stream has in use at once: the batches read ahead (eight at most), the one its
  // reader holds, and the text being read into with the line it began.
  static constexpr std::size_t kept = 11;
  std::mutex mutex_;
  std::vector<std::string> texts_;
};

// Whole lines of an answer body that arrived together, kept as one text: each line ends with its
// line feed, except the body's last line when the body does not end with one. The lines are read
// as views into that text, so a batch of many lines costs one text, its masks and one wake of its
// reader. Its line feeds are found once, as the batch is made: one pass over the text marks them
// in a mask of one bit a byte, 64 bytes a word (an eighth of the text's size), and tells on the
// way whether the text is ASCII alone. A walk then takes the line feeds from the masks one by one:
// a few bit operations a line, and no search begun again at each.
class TandryLineBatch {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = const std::string_view&;

    Iterator() = default;
    reference operator*() const { return line_; }
    pointer operator->() const { return &line_; }
    Iterator& operator++() {
      advance(line_.data() + line_.size());
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    // Lines are never empty, so where a line starts tells it apart; the end is the empty view at
    // the text's end.
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.line_.data() == b.line_.data(); }

   private:
    friend class TandryLineBatch;
    // At the text's first line.
    Iterator(const char* text, std::size_t size, const std::uint64_t* masks)
        : text_(text), size_(size), masks_(masks) {
      advance(text);
    }
    // At the end of the text.
    explicit Iterator(const char* end) : line_(end, 0) {}
    // The masks end with two words of one bit each, past the text (one for a last line without a
    // line feed, one for the step to the end): the search for a line feed always ends on a bit,
    // with no test for the end of the masks, and a line that ends past the text ends with it.
    void advance(const char* from) {
      while (feeds_ == 0) {
        feeds_ = *masks_++;
        block_ += maskSize;
      }
      std::size_t stop = block_ + static_cast<std::size_t>(__builtin_ctzll(feeds_)) + 1;
      feeds_ &= feeds_ - 1;
      stop = stop < size_ ? stop : size_;
      line_ = std::string_view(from, static_cast<std::size_t>(text_ + stop - from));
    }

    std::string_view line_;
    const char* text_ = nullptr;
    std::size_t size_ = 0;
    // Where the 64 bytes start whose line feeds not yet taken are `feeds_` (before the first mask
    // is taken, one step before the text: the step is made as the mask is).
    std::size_t block_ = -static_cast<std::size_t>(maskSize);
    std::uint64_t feeds_ = 0;
    // The masks not yet taken.
    const std::uint64_t* masks_ = nullptr;
  };

  TandryLineBatch() = default;
  explicit TandryLineBatch(std::string text) : text_(std::move(text)) { markFeeds(); }
  // A batch whose text goes back to the pool when the batch ends.
  TandryLineBatch(std::string text, std::shared_ptr<TandryTextPool> pool)
      : text_(std::move(text)), pool_(std::move(pool)) {
    markFeeds();
  }
  TandryLineBatch(const TandryLineBatch& other);
  TandryLineBatch(TandryLineBatch&& other) noexcept
      : text_(std::move(other.text_)),
        feeds_(std::move(other.feeds_)),
        pool_(std::move(other.pool_)),
        ascii_(std::exchange(other.ascii_, true)) {}
  TandryLineBatch& operator=(const TandryLineBatch& other) {
    if (this != &other) *this = TandryLineBatch(other);
    return *this;
  }
  TandryLineBatch& operator=(TandryLineBatch&& other) noexcept {
    if (this != &other) {
      release();
      text_ = std::move(other.text_);
      feeds_ = std::move(other.feeds_);
      pool_ = std::move(other.pool_);
      ascii_ = std::exchange(other.ascii_, true);
    }
    return *this;
  }
  ~TandryLineBatch() { release(); }

  // The lines one after another, as they came.
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // Whether the text is ASCII alone.
  bool isASCII() const { return ascii_; }
  Iterator begin() const { return feeds_ ? Iterator(text_.data(), text_.size(), feeds_.get()) : end(); }
  Iterator end() const { return Iterator(text_.data() + text_.size()); }

 private:
  static constexpr std::size_t maskSize = 64;
  // Finds the text's line feeds and whether it is ASCII.
  void markFeeds();
  // The words of the masks for a text of `size` bytes, with those that end the walk; none for none.
  static std::size_t maskWords(std::size_t size);
  void release() {
    if (pool_) pool_->give(std::move(text_));
    pool_.reset();
    text_ = std::string();
    feeds_.reset();
  }

  std::string text_;
  // Bit i of word w set when text_[64 w + i] is a line feed; a word for each 64 bytes begun, then
  // the two that end the walk.
  std::unique_ptr<std::uint64_t[]> feeds_;
  std::shared_ptr<TandryTextPool> pool_;
  bool ascii_ = true;
};

}  // namespace Tandry
