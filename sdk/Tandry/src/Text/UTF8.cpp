#include "Tandry/Text/UTF8.hpp"

#include "Tandry/Text/ProcessorFeatures.hpp"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tandry {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

#if defined(__x86_64__)
// The 64-byte steps of the run below on processors with AVX2: two 32-byte lanes a step.
__attribute__((target("avx2"))) std::size_t asciiBlocksWide(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) != 0) break;
  }
  return i;
}
#endif

// The length of the run of ASCII bytes at the start: 64 bytes at a time while none has its high
// bit set (one test of the lanes together), then eight at a time to the word that holds the first
// that has.
std::size_t asciiPrefix(std::string_view bytes) {
  constexpr std::uint64_t high = 0x8080808080808080ULL;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  const char* p = bytes.data();
#if defined(__x86_64__)
  if (processorHasAVX2) i = asciiBlocksWide(p, n);
#endif
#if defined(__SSE2__)
  for (; i + 64 <= n; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
  }
#endif
  for (; i + 32 <= n; i += 32) {
    std::uint64_t words[4];
    std::memcpy(words, p + i, 32);
    if ((words[0] | words[1] | words[2] | words[3]) & high) break;
  }
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & high) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

// The length of a sequence its lead byte starts; 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// The longest well-formed prefix of the sequence at `i` (whose lead byte is not ASCII): its whole
// length when it is well-formed, 0 when its lead byte starts none.
std::size_t wellFormedPrefix(std::string_view bytes, std::size_t i) {
  const auto c = static_cast<unsigned char>(bytes[i]);
  const std::size_t length = sequenceLength(c);
  if (length == 0) return 0;
  unsigned char low = 0x80, high = 0xBF;
  if (c == 0xE0) low = 0xA0;
  if (c == 0xED) high = 0x9F;
  if (c == 0xF0) low = 0x90;
  if (c == 0xF4) high = 0x8F;
  std::size_t valid = 1;
  while (valid < length && i + valid < bytes.size()) {
    auto next = static_cast<unsigned char>(bytes[i + valid]);
    bool ok = valid == 1 ? next >= low && next <= high : continuation(next);
    if (!ok) break;
    ++valid;
  }
  return valid;
}

}  // namespace

bool isUTF8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      i += asciiPrefix(bytes.substr(i));
      continue;
    }
    const std::size_t valid = wellFormedPrefix(bytes, i);
    if (valid == 0 || valid != sequenceLength(static_cast<unsigned char>(bytes[i]))) return false;
    i += valid;
  }
  return true;
}

bool isASCII(std::string_view bytes) { return asciiPrefix(bytes) == bytes.size(); }

std::string decodedUTF8(std::string_view bytes) {
  // Text that is ASCII throughout, the usual case, is taken as it is.
  if (isASCII(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      // A run of ASCII at once.
      std::size_t run = asciiPrefix(bytes.substr(i));
      out.append(bytes.data() + i, run);
      i += run;
      continue;
    }
    const std::size_t valid = wellFormedPrefix(bytes, i);
    if (valid == 0) {
      out += replacement;
      ++i;
      continue;
    }
    if (valid == sequenceLength(c))
      out.append(bytes.data() + i, valid);
    else
      out += replacement;
    i += valid;
  }
  return out;
}

}  // namespace Tandry
