#include "Tandro/Chat/Shared.hpp"

#include <algorithm>
#include <cstring>

namespace Tandro::ChatStorage {
namespace {

std::atomic<std::uint64_t> comparisons{0};

}  // namespace

std::uint64_t deepComparisons() { return comparisons.load(std::memory_order_relaxed); }
void countDeepComparison() { comparisons.fetch_add(1, std::memory_order_relaxed); }

Text::Text(std::string_view bytes) {
  if (!bytes.empty()) *this = fresh(bytes, {});
}

Text Text::fresh(std::string_view first, std::string_view second) {
  auto buffer = std::make_shared<Buffer>();
  std::size_t size = first.size() + second.size();
  // Room to grow: a text that grows is usually streamed on.
  buffer->capacity = std::max<std::size_t>(size + size / 2, 32);
  buffer->bytes = std::make_unique<char[]>(buffer->capacity);
  if (!first.empty()) std::memcpy(buffer->bytes.get(), first.data(), first.size());
  if (!second.empty()) std::memcpy(buffer->bytes.get() + first.size(), second.data(), second.size());
  buffer->reserved.store(size, std::memory_order_relaxed);
  buffer->written.store(size, std::memory_order_relaxed);
  return Text(std::move(buffer), 0, size);
}

Text Text::slice(std::size_t start, std::size_t count) const {
  start = std::min(start, size_);
  count = std::min(count, size_ - start);
  if (count == 0) return Text();
  return Text(buffer_, offset_ + start, count);
}

Text Text::plus(std::string_view more) const {
  if (more.empty()) return *this;
  if (!buffer_) return Text(more);
  std::size_t end = offset_ + size_;
  // The bytes past the end may already say exactly this (a chunk sent again): share them.
  std::size_t written = buffer_->written.load(std::memory_order_acquire);
  if (end + more.size() <= written && std::memcmp(buffer_->bytes.get() + end, more.data(), more.size()) == 0)
    return Text(buffer_, offset_, size_ + more.size());
  // Grow in place only from the buffer's claimed end, so that no byte another text shows changes.
  std::size_t claimed = end;
  if (end + more.size() <= buffer_->capacity &&
      buffer_->reserved.compare_exchange_strong(claimed, end + more.size(), std::memory_order_acq_rel)) {
    std::memcpy(buffer_->bytes.get() + end, more.data(), more.size());
    buffer_->written.store(end + more.size(), std::memory_order_release);
    return Text(buffer_, offset_, size_ + more.size());
  }
  return fresh(view(), more);
}

}  // namespace Tandro::ChatStorage
