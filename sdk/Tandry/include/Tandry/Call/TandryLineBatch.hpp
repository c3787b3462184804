#pragma once

#include "Tandry/Text/ProcessorFeatures.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// as views into that text, so a batch of many lines costs one allocation and one wake of its
// reader.
class TandryLineBatch {
 public:
  // Walks the lines in order; each view lives as long as the batch. The line feeds ahead are found
  // 64 bytes at a time, as a mask of one bit a byte, and taken from it one by one: a run of short
  // lines costs a few bit operations a line, not a search begun again at each. Long lines are
  // searched with memchr, which is faster over long runs.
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
    Iterator(const char* from, const char* end) : masked_(from), end_(end) { advance(from); }
    void advance(const char* from) {
      if (from == end_) {
        line_ = std::string_view(end_, 0);
        return;
      }
      const char* feed = nextFeed();
      const char* stop = feed ? feed + 1 : end_;
      line_ = std::string_view(from, static_cast<std::size_t>(stop - from));
    }
    // The first line feed not yet taken, or null. Every line feed before `masked_` but those
    // still in `feeds_` has been taken.
    const char* nextFeed() {
#if defined(__SSE2__)
      for (int masks = 0;; ++masks) {
        if (feeds_ != 0) {
          const char* feed = masked_ - maskSize + __builtin_ctzll(feeds_);
          feeds_ &= feeds_ - 1;
          return feed;
        }
        // After a long line, or two masks into this one, the line is likely long: memchr goes on.
        if (end_ - masked_ < maskSize || masks == 2 || line_.size() > 2 * maskSize) break;
#if defined(__x86_64__)
        feeds_ = processorHasAVX2 ? feedMaskWide(masked_) : feedMask(masked_);
#else
        feeds_ = feedMask(masked_);
#endif
        masked_ += maskSize;
      }
#endif
      const auto* feed = static_cast<const char*>(std::memchr(masked_, '\n', static_cast<std::size_t>(end_ - masked_)));
      masked_ = feed ? feed + 1 : end_;
      return feed;
    }
#if defined(__SSE2__)
    static constexpr std::ptrdiff_t maskSize = 64;
    // Bit i set when from[i] is a line feed, for the 64 bytes from `from`.
    static std::uint64_t feedMask(const char* from) {
      const __m128i feed = _mm_set1_epi8('\n');
      // Written out lane by lane: as a loop, the compiler kept the loop and its shifts by a count.
      auto lane = [&](int at) -> std::uint64_t {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
      };
      return lane(0) | lane(16) << 16 | lane(32) << 32 | lane(48) << 48;
    }
#if defined(__x86_64__)
    // The same mask in two 32-byte lanes, on processors with AVX2.
    __attribute__((target("avx2"))) static std::uint64_t feedMaskWide(const char* from) {
      const __m256i feed = _mm256_set1_epi8('\n');
      auto lane = [&](int at) __attribute__((target("avx2"))) -> std::uint64_t {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + at));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, feed)));
      };
      return lane(0) | lane(32) << 32;
    }
#endif
    // The line feeds not yet taken of the 64 bytes that end at `masked_`.
    std::uint64_t feeds_ = 0;
#endif

    std::string_view line_;
    // Where the search for the next line feed goes on.
    const char* masked_ = nullptr;
    const char* end_ = nullptr;
  };

  TandryLineBatch() = default;
  explicit TandryLineBatch(std::string text) : text_(std::move(text)) {}
  // A batch whose text goes back to the pool when the batch ends.
  TandryLineBatch(std::string text, std::shared_ptr<TandryTextPool> pool)
      : text_(std::move(text)), pool_(std::move(pool)) {}
  TandryLineBatch(const TandryLineBatch& other) : text_(other.text_) {}
  TandryLineBatch(TandryLineBatch&& other) noexcept
      : text_(std::move(other.text_)), pool_(std::move(other.pool_)) {}
  TandryLineBatch& operator=(const TandryLineBatch& other) {
    if (this != &other) *this = TandryLineBatch(other);
    return *this;
  }
  TandryLineBatch& operator=(TandryLineBatch&& other) noexcept {
    if (this != &other) {
      release();
      text_ = std::move(other.text_);
      pool_ = std::move(other.pool_);
    }
    return *this;
  }
  ~TandryLineBatch() { release(); }

  // The lines one after another, as they came.
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  Iterator begin() const { return Iterator(text_.data(), text_.data() + text_.size()); }
  Iterator end() const { return Iterator(text_.data() + text_.size(), text_.data() + text_.size()); }

 private:
  void release() {
    if (pool_) pool_->give(std::move(text_));
    pool_.reset();
    text_ = std::string();
  }

  std::string text_;
  std::shared_ptr<TandryTextPool> pool_;
};

}  // namespace Tandry
