#pragma once

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace Tandry {

// Whole lines of an answer body that arrived together, kept as one text: each line ends with its
// line feed, except the body's last line when the body does not end with one. The lines are read
// as views into that text, so a batch of many lines costs one allocation and one wake of its
// reader.
class TandryLineBatch {
 public:
  // Walks the lines in order; each view lives as long as the batch.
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
    Iterator(const char* from, const char* end) : end_(end) { advance(from); }
    void advance(const char* from) {
      if (from == end_) {
        line_ = std::string_view(end_, 0);
        return;
      }
      const void* feed = std::memchr(from, '\n', static_cast<std::size_t>(end_ - from));
      const char* stop = feed ? static_cast<const char*>(feed) + 1 : end_;
      line_ = std::string_view(from, static_cast<std::size_t>(stop - from));
    }

    std::string_view line_;
    const char* end_ = nullptr;
  };

  TandryLineBatch() = default;
  explicit TandryLineBatch(std::string text) : text_(std::move(text)) {}

  // The lines one after another, as they came.
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  Iterator begin() const { return Iterator(text_.data(), text_.data() + text_.size()); }
  Iterator end() const { return Iterator(text_.data() + text_.size(), text_.data() + text_.size()); }

 private:
  std::string text_;
};

}  // namespace Tandry
