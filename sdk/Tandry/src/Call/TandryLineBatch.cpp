#include "Tandry/Call/TandryLineBatch.hpp"

#include "Tandry/Text/ProcessorFeatures.hpp"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tandry {

namespace {

// The words past the text's masks that end a walk.
constexpr std::size_t ends = 2;

// Each of these marks the line feeds of `blocks` whole blocks of 64 bytes from `text` in
// `masks`, a word a block, and gives whether all their bytes are ASCII.

#if defined(__x86_64__)
// On processors with AVX2: two 32-byte lanes a block.
__attribute__((target("avx2"))) bool markWide(const char* text, std::size_t blocks, std::uint64_t* masks) {
  const __m256i feed = _mm256_set1_epi8('\n');
  __m256i high = _mm256_setzero_si256();
  for (std::size_t b = 0; b < blocks; ++b) {
    const char* at = text + b * 64;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    high = _mm256_or_si256(high, _mm256_or_si256(low, upper));
    const auto lowFeeds = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, feed)));
    const auto upperFeeds = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(upper, feed)));
    masks[b] = lowFeeds | static_cast<std::uint64_t>(upperFeeds) << 32;
  }
  return _mm256_movemask_epi8(high) == 0;
}
#endif

#if defined(__SSE2__)
// Four 16-byte lanes a block, written out: as a loop, the compiler kept the loop and its shifts by
// a count.
bool mark(const char* text, std::size_t blocks, std::uint64_t* masks) {
  const __m128i feed = _mm_set1_epi8('\n');
  __m128i high = _mm_setzero_si128();
  for (std::size_t b = 0; b < blocks; ++b) {
    const char* at = text + b * 64;
    auto lane = [&](int from) -> std::uint64_t {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + from));
      high = _mm_or_si128(high, bytes);
      return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
    };
    masks[b] = lane(0) | lane(16) << 16 | lane(32) << 32 | lane(48) << 48;
  }
  return _mm_movemask_epi8(high) == 0;
}
#else
bool mark(const char* text, std::size_t blocks, std::uint64_t* masks) {
  unsigned char high = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    std::uint64_t feeds = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      const auto byte = static_cast<unsigned char>(text[b * 64 + i]);
      high |= byte;
      feeds |= static_cast<std::uint64_t>(byte == '\n') << i;
    }
    masks[b] = feeds;
  }
  return high < 0x80;
}
#endif

bool markBlocks(const char* text, std::size_t blocks, std::uint64_t* masks) {
#if defined(__x86_64__)
  if (processorHasAVX2) return markWide(text, blocks, masks);
#endif
  return mark(text, blocks, masks);
}

}  // namespace

std::size_t TandryLineBatch::maskWords(std::size_t size) {
  return size == 0 ? 0 : (size + maskSize - 1) / maskSize + ends;
}

TandryLineBatch::TandryLineBatch(const TandryLineBatch& other) : text_(other.text_), ascii_(other.ascii_) {
  if (!other.feeds_) return;
  const std::size_t words = maskWords(text_.size());
  feeds_ = std::make_unique_for_overwrite<std::uint64_t[]>(words);
  std::memcpy(feeds_.get(), other.feeds_.get(), words * sizeof(std::uint64_t));
}

void TandryLineBatch::markFeeds() {
  const std::size_t size = text_.size();
  const std::size_t words = maskWords(size);
  if (words == 0) return;
  feeds_ = std::make_unique_for_overwrite<std::uint64_t[]>(words);
  feeds_[words - 2] = feeds_[words - 1] = 1;
  const std::size_t whole = size / maskSize;
  ascii_ = markBlocks(text_.data(), whole, feeds_.get());
  if (const std::size_t rest = size % maskSize; rest > 0) {
    // The last bytes as a whole block, the rest of it none of either.
    char last[maskSize] = {};
    std::memcpy(last, text_.data() + whole * maskSize, rest);
    ascii_ = markBlocks(last, 1, feeds_.get() + whole) && ascii_;
  }
}

}  // namespace Tandry
