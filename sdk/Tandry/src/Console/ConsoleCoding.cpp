#include "Tandry/Console/ConsoleCoding.hpp"

#include "Console/JSONString.hpp"

#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace Tandry {

namespace {

#if !defined(__SSE2__)
constexpr std::uint64_t eachByte = 0x0101010101010101ULL;
constexpr std::uint64_t highBits = 0x8080808080808080ULL;

// Whether some byte of the eight needs an escape: a control character, a quote, a backslash, or a
// slash when slashes are escaped. (Each test is nonzero exactly when some byte passes it.)
bool needsEscape(std::uint64_t word, bool escapeSlash, bool stopBeyondASCII) {
  auto holdsZero = [](std::uint64_t x) { return (x - eachByte) & ~x & highBits; };
  std::uint64_t found = ((word - eachByte * 0x20) & ~word & highBits) | holdsZero(word ^ (eachByte * '"')) |
                        holdsZero(word ^ (eachByte * '\\'));
  if (escapeSlash) found |= holdsZero(word ^ (eachByte * '/'));
  if (stopBeyondASCII) found |= word & highBits;
  return found != 0;
}

#endif

}  // namespace

namespace {

// Which bytes end a run of a JSON string: 1 always (a control character, a quote, a backslash), 2
// the slash, 4 those beyond ASCII.
constexpr auto runEnds = [] {
  std::array<unsigned char, 256> made{};
  for (unsigned c = 0; c < 256; ++c)
    made[c] = static_cast<unsigned char>((c < 0x20 || c == '"' || c == '\\') | (c == '/' ? 2 : 0) | (c >= 0x80 ? 4 : 0));
  return made;
}();

constexpr unsigned char runStops(bool escapeSlash, bool stopBeyondASCII) {
  return static_cast<unsigned char>(1 | (escapeSlash ? 2 : 0) | (stopBeyondASCII ? 4 : 0));
}

#if defined(__SSE2__)
// A bit for each of the sixteen bytes that ends a run.
int runEndMask(__m128i bytes, bool escapeSlash, bool stopBeyondASCII) {
  __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  if (escapeSlash) found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')));
  // As signed bytes, those beyond ASCII are below a space too.
  found = _mm_or_si128(found, stopBeyondASCII ? _mm_cmpgt_epi8(_mm_set1_epi8(0x20), bytes)
                                              : _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
  return _mm_movemask_epi8(found);
}

// The `left` bytes at `in` (fewer than sixteen) as a vector's first bytes, the rest zero. They are
// read in words that overlap rather than copied to memory and read back sixteen at once, which
// the processor cannot forward from the copy's smaller stores.
__m128i shortTail(const char* in, std::size_t left) {
  auto word = [](const char* at, auto sized) {
    decltype(sized) value;
    std::memcpy(&value, at, sizeof value);
    return static_cast<std::uint64_t>(value);
  };
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  if (left >= 8) {
    low = word(in, std::uint64_t{});
    if (left > 8) high = word(in + left - 8, std::uint64_t{}) >> ((16 - left) * 8);
  } else if (left >= 4) {
    low = word(in, std::uint32_t{}) | word(in + left - 4, std::uint32_t{}) << ((left - 4) * 8);
  } else if (left > 0) {
    low = word(in, std::uint8_t{}) | word(in + left / 2, std::uint8_t{}) << (left / 2 * 8) |
          word(in + left - 1, std::uint8_t{}) << ((left - 1) * 8);
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
#endif

#if defined(__x86_64__)
// Standard Base64 of `steps` groups of twelve bytes, sixteen characters each (the bytes are read
// sixteen at a time, so four past the last group must be readable), each "/" written as "\/":
// each group's bits are spread to one six-bit index a byte, and each index moved to its letter by
// the offset of its range. Gives the end of what it wrote (at most 32 bytes a group).
[[gnu::target("ssse3")]] char* base64Shuffled(const unsigned char* in, std::size_t steps, char* out) {
  const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
  const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                        '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  for (std::size_t step = 0; step < steps; ++step, in += 12) {
    const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), spread);
    const __m128i high = _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
    const __m128i low = _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
    const __m128i indices = _mm_or_si128(high, low);
    // 0..51 become 0, 52..61 1..10, 62 11 and 63 12; then 0..25 become 13.
    __m128i range = _mm_subs_epu8(indices, _mm_set1_epi8(51));
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), indices), _mm_set1_epi8(13)));
    const __m128i letters = _mm_add_epi8(_mm_shuffle_epi8(offsets, range), indices);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), letters);
    const int slashes = _mm_movemask_epi8(_mm_cmpeq_epi8(letters, _mm_set1_epi8('/')));
    if (!slashes) {
      out += 16;
      continue;
    }
    alignas(16) char group[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(group), letters);
    for (char c : group) {
      if (c == '/') *out++ = '\\';
      *out++ = c;
    }
  }
  return out;
}

// A UUID's sixteen bytes as its 36 upper-case characters in the 8-4-4-4-12 form: each nibble
// moved to its digit by a byte shuffle, then the digits spread around the dashes.
[[gnu::target("ssse3")]] void uuidShuffled(const unsigned char* bytes, char* out) {
  const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(raw, 4), nibble));
  const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(raw, nibble));
  const __m128i first = _mm_unpacklo_epi8(high, low);
  const __m128i second = _mm_unpackhi_epi8(high, low);
  const __m128i head = _mm_or_si128(_mm_shuffle_epi8(first, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, 12, 13)),
                                    _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, '-', 0, 0, 0, 0, '-', 0, 0));
  const __m128i middle =
      _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, _mm_setr_epi8(14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
                                _mm_shuffle_epi8(second, _mm_setr_epi8(-1, -1, -1, 0, 1, 2, 3, -1, 4, 5, 6, 7, 8, 9, 10, 11))),
                   _mm_setr_epi8(0, 0, '-', 0, 0, 0, 0, '-', 0, 0, 0, 0, 0, 0, 0, 0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), head);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), middle);
  const int tail = _mm_cvtsi128_si32(_mm_srli_si128(second, 12));
  std::memcpy(out + 32, &tail, 4);
}

bool hasByteShuffles() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

std::size_t jsonStringRun(std::string_view text, std::size_t from, bool escapeSlash, bool stopBeyondASCII) {
  auto index = from;
#if defined(__SSE2__)
  // Sixteen bytes at a time; the first byte that ends the run is found from the mask.
  for (; index + 16 <= text.size(); index += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + index));
    if (int mask = runEndMask(bytes, escapeSlash, stopBeyondASCII))
      return index + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#else
  // Eight bytes at a time while none of them needs an escape.
  for (; index + 8 <= text.size(); index += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + index, 8);
    if (needsEscape(word, escapeSlash, stopBeyondASCII)) break;
  }
#endif
  const auto stops = runStops(escapeSlash, stopBeyondASCII);
  for (; index < text.size(); ++index)
    if (runEnds[static_cast<unsigned char>(text[index])] & stops) break;
  return index;
}

void appendJSONString(std::string& out, std::string_view text, bool escapeSlash) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t index = 0;
  while (index < text.size()) {
    auto run = jsonStringRun(text, index, escapeSlash);
    out.append(text.substr(index, run - index));
    if (run == text.size()) break;
    auto c = static_cast<unsigned char>(text[run]);
    index = run + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  out += '"';
}

}  // namespace Tandry

namespace Tandry::ConsoleCoding {

namespace {

using nlohmann::json;

// A value the writer cannot carry (a number that is not finite).
struct NotWritable {};
// A document that does not read as the record.
struct NotReadable {};

// Writes into `out` past its size through a cursor: room is made ahead, and `finish` cuts `out`
// to what was written.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), size_(out.size()) {}

  void finish() { out_.resize(size_); }

  void open() { put('{'); first_ = true; }
  void close() { put('}'); first_ = false; }
  void openArray() { put('['); first_ = true; }
  void closeArray() { put(']'); first_ = false; }
  void element() {
    if (!first_) put(',');
    first_ = false;
  }
  // A member name given as a literal of letters only, which needs no escapes.
  [[gnu::always_inline]] void key(std::string_view name) {
    char* at = room(name.size() + 4);
    if (!first_) *at++ = ',';
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at++ = ':';
    size_ = static_cast<std::size_t>(at - out_.data());
    first_ = true;
  }
  // ASCII text is escaped in the one pass that finds it is ASCII; other text is written again from
  // its UTF-8 made valid.
  void text(std::string_view value) { text(value, value.data() + value.size()); }
  // A string's storage holds its capacity and a terminator, so sixteen bytes can be read from
  // anywhere up to that end (a short string's storage is sixteen bytes in the string itself).
  void text(const std::string& value) { text(value, value.data() + value.capacity() + 1); }
  void number(double value) {
    if (!std::isfinite(value)) throw NotWritable{};
    char* at = room(32);
    auto [end, error] = std::to_chars(at, at + 32, value);
    size_ = static_cast<std::size_t>(end - out_.data());
    first_ = false;
  }
  void integer(std::int64_t value) {
    char* at = room(24);
    auto [end, error] = std::to_chars(at, at + 24, value);
    size_ = static_cast<std::size_t>(end - out_.data());
    first_ = false;
  }
  void boolean(bool value) {
    put(value ? std::string_view("true") : std::string_view("false"));
    first_ = false;
  }
  // Milliseconds; whole ones (as dates nearly always are) from their integer, in the form
  // `number` gives them.
  void date(const Date& value) {
    const double milliseconds = value.secondsSince1970 * 1000.0;
    if (milliseconds != 0 && std::fabs(milliseconds) < 0x1p53 && milliseconds == std::trunc(milliseconds))
      wholeNumber(static_cast<std::int64_t>(milliseconds));
    else
      number(milliseconds);
  }
  // A whole number below 2^53 as the shortest form of its double: its digits, or in scientific
  // form ("1.7e+12") where that is shorter, as std::to_chars writes it.
  void wholeNumber(std::int64_t value) {
    char* at = room(24);
    char* digits = value < 0 ? at + 1 : at;
    char* end = std::to_chars(at, at + 24, value).ptr;
    const auto count = end - digits;
    auto significant = count;
    while (significant > 1 && digits[significant - 1] == '0') --significant;
    // Below 2^53 there are at most sixteen digits, so the exponent has two.
    const auto scientific = (significant == 1 ? 1 : significant + 1) + 4;
    if (scientific < count) {
      const auto exponent = count - 1;
      if (significant > 1) {
        std::memmove(digits + 2, digits + 1, static_cast<std::size_t>(significant - 1));
        digits[1] = '.';
      }
      char* mark = digits + (significant == 1 ? 1 : significant + 1);
      mark[0] = 'e';
      mark[1] = '+';
      mark[2] = static_cast<char>('0' + exponent / 10);
      mark[3] = static_cast<char>('0' + exponent % 10);
      end = mark + 4;
    }
    size_ = static_cast<std::size_t>(end - out_.data());
    first_ = false;
  }
  void uuid(const UUID& value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char* at = room(38);
    *at++ = '"';
#if defined(__x86_64__)
    if (hasByteShuffles()) {
      uuidShuffled(value.bytes.data(), at);
      at[36] = '"';
      size_ = static_cast<std::size_t>(at + 37 - out_.data());
      first_ = false;
      return;
    }
#endif
    for (std::size_t index = 0; index < value.bytes.size(); ++index) {
      if (index == 4 || index == 6 || index == 8 || index == 10) *at++ = '-';
      *at++ = digits[value.bytes[index] >> 4];
      *at++ = digits[value.bytes[index] & 0xF];
    }
    *at++ = '"';
    size_ = static_cast<std::size_t>(at - out_.data());
    first_ = false;
  }
  // Standard Base64 of the bytes as a JSON string, its "/" written as "\/". The plain text is put
  // two characters (twelve bits) a step at the far end of the room made for the widest case, then
  // copied down in runs between its slashes, each widened as it is put.
  void base64(std::string_view bytes) {
    static constexpr auto pairs = [] {
      constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      std::array<std::array<char, 2>, 4096> made{};
      for (unsigned v = 0; v < 4096; ++v) made[v] = {alphabet[v >> 6], alphabet[v & 63]};
      return made;
    }();
    const std::size_t plain = (bytes.size() + 2) / 3 * 4;
    char* at = room(2 + 2 * plain);
    *at++ = '"';
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
#if defined(__x86_64__)
    // Twelve bytes (sixteen characters) a step while sixteen can be read, where the processor has
    // byte shuffles, written in place with their slashes widened.
    if (hasByteShuffles()) {
      const std::size_t steps = bytes.size() >= 16 ? (bytes.size() - 4) / 12 : 0;
      at = base64Shuffled(in, steps, at);
      i = steps * 12;
    }
#endif
    // The rest as plain text far enough ahead to be widened down into place.
    char* const text = at + (plain - i / 3 * 4);
    char* put = text;
    // Six bytes (eight characters) a step while eight can be read, then three.
    for (; i + 8 <= bytes.size(); i += 6) {
      std::uint64_t word;
      std::memcpy(&word, in + i, 8);
      word = __builtin_bswap64(word);
      std::memcpy(put, pairs[word >> 52].data(), 2);
      std::memcpy(put + 2, pairs[(word >> 40) & 4095].data(), 2);
      std::memcpy(put + 4, pairs[(word >> 28) & 4095].data(), 2);
      std::memcpy(put + 6, pairs[(word >> 16) & 4095].data(), 2);
      put += 8;
    }
    for (; i + 2 < bytes.size(); i += 3) {
      unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
      std::memcpy(put, pairs[v >> 12].data(), 2);
      std::memcpy(put + 2, pairs[v & 4095].data(), 2);
      put += 4;
    }
    if (std::size_t rest = bytes.size() - i; rest > 0) {
      unsigned v = unsigned(in[i]) << 16 | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
      std::memcpy(put, pairs[v >> 12].data(), 2);
      put[2] = rest == 2 ? pairs[v & 4095][0] : '=';
      put[3] = '=';
      put += 4;
    }
    const char* from = text;
    while (const auto* slash = static_cast<const char*>(std::memchr(from, '/', static_cast<std::size_t>(put - from)))) {
      const auto run = static_cast<std::size_t>(slash - from);
      std::memmove(at, from, run);
      at += run;
      *at++ = '\\';
      *at++ = '/';
      from = slash + 1;
    }
    std::memmove(at, from, static_cast<std::size_t>(put - from));
    at += put - from;
    *at++ = '"';
    size_ = static_cast<std::size_t>(at - out_.data());
    first_ = false;
  }

  // Members that are written only when present.
  void text(std::string_view name, const std::optional<std::string>& value) {
    if (value) {
      key(name);
      text(*value);
    }
  }
  void integer(std::string_view name, const std::optional<std::int64_t>& value) {
    if (value) {
      key(name);
      integer(*value);
    }
  }
  void date(std::string_view name, const std::optional<Date>& value) {
    if (value) {
      key(name);
      date(*value);
    }
  }
  void map(const TextMap& values) {
    open();
    for (const auto& [name, value] : values) {
      element();
      text(name);
      put(':');
      text(value);
    }
    close();
  }

 private:
  // Room past the cursor, made without filling it (every byte of it is written before `finish`
  // keeps it): the string's whole capacity at least, which grows by doubling.
  [[gnu::always_inline]] char* room(std::size_t bytes) {
    if (bytes > out_.size() - size_) [[unlikely]]
      grow(bytes);
    return out_.data() + size_;
  }
  [[gnu::noinline]] void grow(std::size_t bytes) {
    out_.resize_and_overwrite(std::max(size_ + bytes, out_.capacity()), [](char*, std::size_t size) { return size; });
  }
  void advanceTo(const char* at) { size_ = static_cast<std::size_t>(at - out_.data()); }
  void put(char c) {
    *room(1) = c;
    ++size_;
  }
  void put(std::string_view text) {
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  void text(std::string_view value, const char* readable) {
    const auto start = size_;
    if (!escaped(value, true, readable)) {
      size_ = start;
      escaped(decodedUTF8(value), false, nullptr);
    }
    first_ = false;
  }
  // A JSON string with "/" as "\/": runs that need no escape copied whole. With `asciiOnly`,
  // false at the first byte beyond ASCII (what was put is then of no use). Room is made for the
  // text as it is, and again at each escape for the escape and what is left.
  // Sixteen bytes are read at once wherever they end before `readable`; fewer at the end otherwise.
  bool escaped(std::string_view value, bool asciiOnly, const char* readable) {
    // Each byte below 0x80 that needs one: its escape's length and text.
    struct Escape {
      unsigned char length;
      char text[7];
    };
    static constexpr auto escapes = [] {
      constexpr char hex[] = "0123456789abcdef";
      std::array<Escape, 128> made{};
      for (unsigned c = 0; c < 0x20; ++c) made[c] = {6, {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF], 0}};
      const std::pair<char, char> short_[] = {{'"', '"'}, {'\\', '\\'}, {'/', '/'}, {'\n', 'n'},
                                             {'\r', 'r'}, {'\t', 't'},   {'\b', 'b'}, {'\f', 'f'}};
      for (auto [c, letter] : short_) made[static_cast<unsigned char>(c)] = {2, {'\\', letter, 0, 0, 0, 0, 0}};
      return made;
    }();
    // Sixteen bytes are stored before it is known how many of them belong to the run, so the room
    // made reaches sixteen past the text's end.
    char* at = room(value.size() + 2 + 16);
    *at++ = '"';
    const char* in = value.data();
    const char* const end = in + value.size();
    for (;;) {
#if defined(__SSE2__)
      // Sixteen bytes a step; fewer than sixteen at the end are read padded with zeros.
      const auto left = static_cast<std::size_t>(end - in);
      __m128i bytes;
      int valid = 0xFFFF;
      if (left >= 16) {
        bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      } else if (readable && readable - in >= 16) {
        bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        valid = (1 << left) - 1;
      } else {
        bytes = shortTail(in, left);
        valid = (1 << left) - 1;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
      const int mask = runEndMask(bytes, true, asciiOnly) & valid;
      const auto run = mask ? static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) : std::min<std::size_t>(left, 16);
      in += run;
      at += run;
      if (!mask) {
        if (in == end) break;
        continue;
      }
#else
      (void)readable;
      const auto stops = runStops(true, asciiOnly);
      while (in < end && !(runEnds[static_cast<unsigned char>(*in)] & stops)) *at++ = *in++;
      if (in == end) break;
#endif
      auto c = static_cast<unsigned char>(*in++);
      if (c >= 0x80) return false;
      advanceTo(at);
      at = room(8 + static_cast<std::size_t>(end - in) + 1 + 16);
      const auto& escape = escapes[c];
      std::memcpy(at, escape.text, 6);
      at += escape.length;
    }
    *at++ = '"';
    advanceTo(at);
    return true;
  }

  std::string& out_;
  std::size_t size_;
  bool first_ = true;
};

void write(Writer& w, const TDBodyRef& value) {
  w.open();
  if (value.inlineBytes) {
    w.key("inline");
    w.base64(*value.inlineBytes);
  }
  w.text("blobKey", value.blobKey);
  w.key("size");
  w.integer(value.size);
  w.key("truncated");
  w.boolean(value.truncated);
  w.close();
}

void write(Writer& w, const TDTransferSize& value) {
  w.open();
  const std::pair<std::string_view, std::int64_t> fields[] = {
      {"requestHeaderBytesSent", value.requestHeaderBytesSent},
      {"requestBodyBytesSent", value.requestBodyBytesSent},
      {"requestBodyBytesBeforeEncoding", value.requestBodyBytesBeforeEncoding},
      {"responseHeaderBytesReceived", value.responseHeaderBytesReceived},
      {"responseBodyBytesReceived", value.responseBodyBytesReceived},
      {"responseBodyBytesAfterDecoding", value.responseBodyBytesAfterDecoding}};
  for (const auto& [name, count] : fields) {
    w.key(name);
    w.integer(count);
  }
  w.close();
}

void write(Writer& w, const TDTransactionTiming& value) {
  w.open();
  w.date("fetchStart", value.fetchStart);
  w.date("domainLookupStart", value.domainLookupStart);
  w.date("domainLookupEnd", value.domainLookupEnd);
  w.date("connectStart", value.connectStart);
  w.date("secureConnectionStart", value.secureConnectionStart);
  w.date("secureConnectionEnd", value.secureConnectionEnd);
  w.date("connectEnd", value.connectEnd);
  w.date("requestStart", value.requestStart);
  w.date("requestEnd", value.requestEnd);
  w.date("responseStart", value.responseStart);
  w.date("responseEnd", value.responseEnd);
  w.close();
}

void write(Writer& w, const TDTransaction& value) {
  w.open();
  w.text("url", value.url);
  w.text("method", value.method);
  w.integer("statusCode", value.statusCode);
  w.key("fetchKind");
  w.integer(static_cast<std::int64_t>(value.fetchKind));
  w.text("networkProtocol", value.networkProtocol);
  w.key("timing");
  write(w, value.timing);
  w.key("transferSize");
  write(w, value.transferSize);
  const std::pair<std::string_view, bool> flags[] = {
      {"isProxyConnection", value.isProxyConnection}, {"isReusedConnection", value.isReusedConnection},
      {"isCellular", value.isCellular},               {"isExpensive", value.isExpensive},
      {"isConstrained", value.isConstrained},         {"isMultipath", value.isMultipath}};
  for (const auto& [name, flag] : flags) {
    w.key(name);
    w.boolean(flag);
  }
  w.text("localAddress", value.localAddress);
  w.text("remoteAddress", value.remoteAddress);
  w.integer("localPort", value.localPort);
  w.integer("remotePort", value.remotePort);
  w.text("tlsVersion", value.tlsVersion);
  w.text("tlsCipherSuite", value.tlsCipherSuite);
  w.close();
}

void write(Writer& w, const TDNetworkMetrics& value) {
  w.open();
  w.key("taskStart");
  w.date(value.taskStart);
  w.key("taskEnd");
  w.date(value.taskEnd);
  w.key("redirectCount");
  w.integer(value.redirectCount);
  w.key("transactions");
  w.openArray();
  for (const auto& transaction : value.transactions) {
    w.element();
    write(w, transaction);
  }
  w.closeArray();
  w.close();
}

void write(Writer& w, const TDLogEntry& value) {
  w.open();
  w.key("id");
  w.uuid(value.id);
  w.key("createdAt");
  w.date(value.createdAt);
  w.key("level");
  w.integer(static_cast<std::int64_t>(value.level));
  w.key("label");
  w.text(value.label);
  w.key("message");
  w.text(value.message);
  w.key("metadata");
  w.map(value.metadata);
  w.key("file");
  w.text(value.file);
  w.key("function");
  w.text(value.function);
  w.key("line");
  w.integer(static_cast<std::int64_t>(value.line));
  w.close();
}

void write(Writer& w, const TDNetworkRecord& value) {
  w.open();
  w.key("id");
  w.uuid(value.id);
  w.key("createdAt");
  w.date(value.createdAt);
  w.key("label");
  w.text(value.label);
  w.key("kind");
  w.integer(static_cast<std::int64_t>(value.kind));
  w.key("category");
  w.text(rawValue(value.category));
  w.key("method");
  w.text(value.method);
  w.key("url");
  w.text(value.url);
  w.key("requestHeaders");
  w.map(value.requestHeaders);
  if (value.requestBody) {
    w.key("requestBody");
    write(w, *value.requestBody);
  }
  if (value.currentRequestHeaders) {
    w.key("currentRequestHeaders");
    w.map(*value.currentRequestHeaders);
  }
  w.integer("statusCode", value.statusCode);
  w.key("responseHeaders");
  w.map(value.responseHeaders);
  if (value.responseBody) {
    w.key("responseBody");
    write(w, *value.responseBody);
  }
  w.text("errorDomain", value.errorDomain);
  w.integer("errorCode", value.errorCode);
  w.text("errorDescription", value.errorDescription);
  w.key("duration");
  w.number(value.duration);
  if (value.metrics) {
    w.key("metrics");
    write(w, *value.metrics);
  }
  w.text("requestId", value.requestId);
  w.key("state");
  w.integer(static_cast<std::int64_t>(value.state));
  w.close();
}

void write(Writer& w, const ConsoleSession& value) {
  w.open();
  w.key("id");
  w.uuid(value.id);
  w.key("startedAt");
  w.date(value.startedAt);
  w.text("appVersion", value.appVersion);
  w.text("appBuild", value.appBuild);
  w.key("osVersion");
  w.text(value.osVersion);
  w.key("deviceModel");
  w.text(value.deviceModel);
  w.key("sdkVersion");
  w.text(value.sdkVersion);
  w.close();
}

void write(Writer& w, const ConsoleStoredRecord& value) {
  w.open();
  w.key("schemaVersion");
  w.integer(value.schemaVersion);
  if (value.message) {
    w.key("message");
    write(w, *value.message);
  }
  if (value.network) {
    w.key("network");
    write(w, *value.network);
  }
  w.close();
}

template <class T>
bool appendValue(std::string& out, const T& value) {
  auto start = out.size();
  try {
    Writer w(out);
    write(w, value);
    w.finish();
    return true;
  } catch (const NotWritable&) {
    out.resize(start);
    return false;
  }
}

template <class T>
std::optional<std::string> encodedValue(const T& value) {
  std::string out;
  if (!appendValue(out, value)) return std::nullopt;
  return out;
}

// Reading.

const json& member(const json& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end()) throw NotReadable{};
  return *found;
}

const json* optionalMember(const json& object, const char* name) {
  auto found = object.find(name);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

const json& object(const json& value) {
  if (!value.is_object()) throw NotReadable{};
  return value;
}

std::string text(const json& value) {
  if (!value.is_string()) throw NotReadable{};
  return value.get<std::string>();
}

std::int64_t integer(const json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto unsigned_ = value.get<std::uint64_t>();
    if (unsigned_ > static_cast<std::uint64_t>(INT64_MAX)) throw NotReadable{};
    return static_cast<std::int64_t>(unsigned_);
  }
  throw NotReadable{};
}

double number(const json& value) {
  if (!value.is_number()) throw NotReadable{};
  return value.get<double>();
}

bool boolean(const json& value) {
  if (!value.is_boolean()) throw NotReadable{};
  return value.get<bool>();
}

Date date(const json& value) { return Date{number(value) / 1000.0}; }

UUID uuid(const json& value) {
  auto parsed = UUID::parse(text(value));
  if (!parsed) throw NotReadable{};
  return *parsed;
}

TextMap textMap(const json& value) {
  TextMap out;
  for (auto entry = object(value).begin(); entry != value.end(); ++entry) out.emplace(entry.key(), text(*entry));
  return out;
}

std::optional<std::string> optionalText(const json& object, const char* name) {
  if (auto* found = optionalMember(object, name)) return text(*found);
  return std::nullopt;
}

std::optional<std::int64_t> optionalInteger(const json& object, const char* name) {
  if (auto* found = optionalMember(object, name)) return integer(*found);
  return std::nullopt;
}

std::optional<Date> optionalDate(const json& object, const char* name) {
  if (auto* found = optionalMember(object, name)) return date(*found);
  return std::nullopt;
}

template <class T>
T raw(std::optional<T> value) {
  if (!value) throw NotReadable{};
  return *value;
}

TDBodyRef readBodyRef(const json& value) {
  object(value);
  TDBodyRef ref;
  if (auto* bytes = optionalMember(value, "inline")) {
    auto decoded = base64Decoded(text(*bytes));
    if (!decoded) throw NotReadable{};
    ref.inlineBytes = std::move(*decoded);
  }
  ref.blobKey = optionalText(value, "blobKey");
  ref.size = integer(member(value, "size"));
  ref.truncated = boolean(member(value, "truncated"));
  return ref;
}

TDTransferSize readTransferSize(const json& value) {
  object(value);
  return {integer(member(value, "requestHeaderBytesSent")),   integer(member(value, "requestBodyBytesSent")),
          integer(member(value, "requestBodyBytesBeforeEncoding")), integer(member(value, "responseHeaderBytesReceived")),
          integer(member(value, "responseBodyBytesReceived")), integer(member(value, "responseBodyBytesAfterDecoding"))};
}

TDTransactionTiming readTiming(const json& value) {
  object(value);
  TDTransactionTiming timing;
  timing.fetchStart = optionalDate(value, "fetchStart");
  timing.domainLookupStart = optionalDate(value, "domainLookupStart");
  timing.domainLookupEnd = optionalDate(value, "domainLookupEnd");
  timing.connectStart = optionalDate(value, "connectStart");
  timing.secureConnectionStart = optionalDate(value, "secureConnectionStart");
  timing.secureConnectionEnd = optionalDate(value, "secureConnectionEnd");
  timing.connectEnd = optionalDate(value, "connectEnd");
  timing.requestStart = optionalDate(value, "requestStart");
  timing.requestEnd = optionalDate(value, "requestEnd");
  timing.responseStart = optionalDate(value, "responseStart");
  timing.responseEnd = optionalDate(value, "responseEnd");
  return timing;
}

TDTransaction readTransaction(const json& value) {
  object(value);
  TDTransaction transaction;
  transaction.url = optionalText(value, "url");
  transaction.method = optionalText(value, "method");
  transaction.statusCode = optionalInteger(value, "statusCode");
  transaction.fetchKind = raw(fetchKind(integer(member(value, "fetchKind"))));
  transaction.networkProtocol = optionalText(value, "networkProtocol");
  transaction.timing = readTiming(member(value, "timing"));
  transaction.transferSize = readTransferSize(member(value, "transferSize"));
  transaction.isProxyConnection = boolean(member(value, "isProxyConnection"));
  transaction.isReusedConnection = boolean(member(value, "isReusedConnection"));
  transaction.isCellular = boolean(member(value, "isCellular"));
  transaction.isExpensive = boolean(member(value, "isExpensive"));
  transaction.isConstrained = boolean(member(value, "isConstrained"));
  transaction.isMultipath = boolean(member(value, "isMultipath"));
  transaction.localAddress = optionalText(value, "localAddress");
  transaction.remoteAddress = optionalText(value, "remoteAddress");
  transaction.localPort = optionalInteger(value, "localPort");
  transaction.remotePort = optionalInteger(value, "remotePort");
  transaction.tlsVersion = optionalText(value, "tlsVersion");
  transaction.tlsCipherSuite = optionalText(value, "tlsCipherSuite");
  return transaction;
}

TDNetworkMetrics readMetrics(const json& value) {
  object(value);
  TDNetworkMetrics metrics;
  metrics.taskStart = date(member(value, "taskStart"));
  metrics.taskEnd = date(member(value, "taskEnd"));
  metrics.redirectCount = integer(member(value, "redirectCount"));
  const auto& transactions = member(value, "transactions");
  if (!transactions.is_array()) throw NotReadable{};
  for (const auto& transaction : transactions) metrics.transactions.push_back(readTransaction(transaction));
  return metrics;
}

TDLogEntry readLogEntry(const json& value) {
  object(value);
  TDLogEntry entry;
  entry.id = uuid(member(value, "id"));
  entry.createdAt = date(member(value, "createdAt"));
  entry.level = raw(logLevel(integer(member(value, "level"))));
  entry.label = text(member(value, "label"));
  entry.message = text(member(value, "message"));
  entry.metadata = textMap(member(value, "metadata"));
  entry.file = text(member(value, "file"));
  entry.function = text(member(value, "function"));
  auto line = integer(member(value, "line"));
  if (line < 0) throw NotReadable{};
  entry.line = static_cast<std::uint64_t>(line);
  return entry;
}

TDNetworkRecord readNetworkRecord(const json& value) {
  object(value);
  TDNetworkRecord record;
  record.id = uuid(member(value, "id"));
  record.createdAt = date(member(value, "createdAt"));
  record.label = text(member(value, "label"));
  record.kind = raw(networkTaskKind(integer(member(value, "kind"))));
  record.category = raw(networkCategory(text(member(value, "category"))));
  record.method = text(member(value, "method"));
  record.url = text(member(value, "url"));
  record.requestHeaders = textMap(member(value, "requestHeaders"));
  if (auto* body = optionalMember(value, "requestBody")) record.requestBody = readBodyRef(*body);
  if (auto* headers = optionalMember(value, "currentRequestHeaders")) record.currentRequestHeaders = textMap(*headers);
  record.statusCode = optionalInteger(value, "statusCode");
  record.responseHeaders = textMap(member(value, "responseHeaders"));
  if (auto* body = optionalMember(value, "responseBody")) record.responseBody = readBodyRef(*body);
  record.errorDomain = optionalText(value, "errorDomain");
  record.errorCode = optionalInteger(value, "errorCode");
  record.errorDescription = optionalText(value, "errorDescription");
  record.duration = number(member(value, "duration"));
  if (auto* metrics = optionalMember(value, "metrics")) record.metrics = readMetrics(*metrics);
  record.requestId = optionalText(value, "requestId");
  record.state = raw(networkState(integer(member(value, "state"))));
  return record;
}

ConsoleSession readSession(const json& value) {
  object(value);
  ConsoleSession session;
  session.id = uuid(member(value, "id"));
  session.startedAt = date(member(value, "startedAt"));
  session.appVersion = optionalText(value, "appVersion");
  session.appBuild = optionalText(value, "appBuild");
  session.osVersion = text(member(value, "osVersion"));
  session.deviceModel = text(member(value, "deviceModel"));
  session.sdkVersion = text(member(value, "sdkVersion"));
  return session;
}

ConsoleStoredRecord readStoredRecord(const json& value) {
  object(value);
  ConsoleStoredRecord record;
  record.schemaVersion = integer(member(value, "schemaVersion"));
  if (auto* message = optionalMember(value, "message")) record.message = readLogEntry(*message);
  if (auto* network = optionalMember(value, "network")) record.network = readNetworkRecord(*network);
  return record;
}

template <class Read>
auto decodedValue(std::string_view text, Read read) -> std::optional<decltype(read(json()))> {
  auto parsed = TandryJSON::parse(text);
  if (!parsed) return std::nullopt;
  try {
    return read(*parsed);
  } catch (const NotReadable&) {
    return std::nullopt;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> encoded(const TDBodyRef& value) { return encodedValue(value); }
std::optional<std::string> encoded(const TDLogEntry& value) { return encodedValue(value); }
std::optional<std::string> encoded(const TDNetworkRecord& value) { return encodedValue(value); }
std::optional<std::string> encoded(const TDNetworkMetrics& value) { return encodedValue(value); }
std::optional<std::string> encoded(const ConsoleSession& value) { return encodedValue(value); }
std::optional<std::string> encoded(const ConsoleStoredRecord& value) { return encodedValue(value); }

// The store's append path, with everything a record's writing calls inlined into it: the calls
// from piece to piece took about a fifth of a record's encoding.
[[gnu::flatten]] bool appendEncoded(std::string& out, const ConsoleStoredRecord& value) {
  return appendValue(out, value);
}

std::optional<std::string> encoded(const std::vector<ConsoleSession>& manifest) {
  std::string out;
  try {
    Writer w(out);
    w.openArray();
    for (const auto& session : manifest) {
      w.element();
      write(w, session);
    }
    w.closeArray();
    w.finish();
    return out;
  } catch (const NotWritable&) {
    return std::nullopt;
  }
}

std::optional<TDBodyRef> bodyRef(std::string_view text) { return decodedValue(text, readBodyRef); }
std::optional<TDLogEntry> logEntry(std::string_view text) { return decodedValue(text, readLogEntry); }
std::optional<TDNetworkRecord> networkRecord(std::string_view text) { return decodedValue(text, readNetworkRecord); }
std::optional<TDNetworkMetrics> networkMetrics(std::string_view text) { return decodedValue(text, readMetrics); }
std::optional<ConsoleSession> session(std::string_view text) { return decodedValue(text, readSession); }
std::optional<ConsoleStoredRecord> storedRecord(std::string_view text) { return decodedValue(text, readStoredRecord); }

std::optional<std::vector<ConsoleSession>> manifest(std::string_view text) {
  return decodedValue(text, [](const json& value) {
    if (!value.is_array()) throw NotReadable{};
    std::vector<ConsoleSession> sessions;
    for (const auto& entry : value) sessions.push_back(readSession(entry));
    return sessions;
  });
}

}  // namespace Tandry::ConsoleCoding
