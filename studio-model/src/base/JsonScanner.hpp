#pragma once
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VezuveVor::JsonReader {

// What a scan of JSON bytes came to.
enum class Scanned {
  whole,    // one JSON value and nothing but white space after it; every event was taken
  refused,  // bytes the scanner does not take (malformed, or a number it leaves to nlohmann)
  stopped,  // the handler asked to stop
};

inline bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The first byte at or after p that is no JSON white space, or end.
[[gnu::always_inline]] inline const char* blankEnd(const char* p, const char* end) {
  // One space, as on either side of a written colon.
  if (p == end || !isBlank(*p) || ++p == end || !isBlank(*p)) return p;
#if defined(__SSE2__)
  // A line end and the next line's indentation, sixteen bytes at a time.
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i blank =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))),
                     _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\t'))));
    const auto others = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
    if (others != 0) return p + __builtin_ctz(others);
    p += 16;
  }
#endif
  while (p != end && isBlank(*p)) ++p;
  return p;
}

// The first byte at or after p, within a string's text, that is a quote, a backslash, a control
// character or a byte of a multi-byte sequence; or end.
[[gnu::always_inline]] inline const char* plainEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time (the signed comparison takes bytes of 0x80 and above as below 0x20).
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))),
                     _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20)));
    const auto at = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (at != 0) return p + __builtin_ctz(at);
    p += 16;
  }
#endif
  for (; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
  }
  return p;
}

// Turns the bytes of one JSON value into the events of nlohmann's SAX interface (null, boolean,
// number_integer, number_unsigned, number_float, string, key, start_object, end_object,
// start_array, end_array), in the same order and with the same values as nlohmann::json::sax_parse
// would give them, without its lexer's per-character bookkeeping of positions and token text.
// It takes no more than nlohmann does: an optional UTF-8 byte order mark, strictly valid UTF-8 in
// strings, \u escapes with paired surrogates, numbers of the JSON grammar. Integers that do not fit
// 64 bits become doubles, as in nlohmann. A number whose double under- or overflows is refused,
// so that nlohmann, run on the same bytes, decides it. Nesting is bounded by the handler, which
// refuses an array or object too deep; the scanner's own stack is on the heap.
template <class Handler>
class JsonScanner {
 public:
  JsonScanner(std::string_view bytes, Handler& handler)
      : p_(bytes.data()), end_(bytes.data() + bytes.size()), handler_(handler) {}

  Scanned run() {
    if (end_ - p_ >= 1 && static_cast<unsigned char>(*p_) == 0xEF) {
      if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB || static_cast<unsigned char>(p_[2]) != 0xBF)
        return Scanned::refused;
      p_ += 3;
    }
    std::vector<char> arrays;  // the open levels: 1 for an array, 0 for an object
    arrays.reserve(64);
    for (;;) {
      // A value.
      skipSpace();
      if (p_ == end_) return Scanned::refused;
      // An element the handler reads itself, as its events would read it, or a value here.
      if (!takenWhole(!arrays.empty() && arrays.back())) {
        switch (*p_) {
          case '{':
            ++p_;
            if (!handler_.start_object(static_cast<std::size_t>(-1))) return Scanned::stopped;
            skipSpace();
            if (p_ != end_ && *p_ == '}') {
              ++p_;
              if (!handler_.end_object()) return Scanned::stopped;
              break;
            }
            if (auto k = key(); k != Scanned::whole) return k;
            arrays.push_back(0);
            continue;
          case '[':
            ++p_;
            if (!handler_.start_array(static_cast<std::size_t>(-1))) return Scanned::stopped;
            skipSpace();
            if (p_ != end_ && *p_ == ']') {
              ++p_;
              if (!handler_.end_array()) return Scanned::stopped;
              break;
            }
            arrays.push_back(1);
            continue;
          case '"':
            ++p_;
            if (!string()) return Scanned::refused;
            if (!handler_.string(text_)) return Scanned::stopped;
            break;
          case 't':
            if (!literal("true")) return Scanned::refused;
            if (!handler_.boolean(true)) return Scanned::stopped;
            break;
          case 'f':
            if (!literal("false")) return Scanned::refused;
            if (!handler_.boolean(false)) return Scanned::stopped;
            break;
          case 'n':
            if (!literal("null")) return Scanned::refused;
            if (!handler_.null()) return Scanned::stopped;
            break;
          default:
            if (auto n = number(); n != Scanned::whole) return n;
            break;
        }
      }
      // After a value: the next member or element, or the ends of the levels it closes.
      for (;;) {
        skipSpace();
        if (arrays.empty()) return p_ == end_ ? Scanned::whole : Scanned::refused;
        if (p_ == end_) return Scanned::refused;
        const char c = *p_++;
        if (arrays.back()) {
          if (c == ',') break;
          if (c != ']') return Scanned::refused;
          arrays.pop_back();
          if (!handler_.end_array()) return Scanned::stopped;
        } else {
          if (c == ',') {
            skipSpace();
            if (auto k = key(); k != Scanned::whole) return k;
            break;
          }
          if (c != '}') return Scanned::refused;
          arrays.pop_back();
          if (!handler_.end_object()) return Scanned::stopped;
        }
      }
    }
  }

 private:
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // A handler may read an array's element at p_ itself, as the events of it would (its
  // element(p, end) moves p past the value and returns true), or leave it to the scanner.
  bool takenWhole(bool inArray) {
    if constexpr (requires(const char* p) { handler_.element(p, end_); }) {
      return inArray && handler_.element(p_, end_);
    } else {
      return false;
    }
  }

  // Most tokens follow the one before without white space; that check stays where it is asked.
  [[gnu::always_inline]] void skipSpace() {
    if (p_ != end_ && static_cast<unsigned char>(*p_) > ' ') return;
    skipBlank();
  }

  [[gnu::noinline]] void skipBlank() { p_ = blankEnd(p_, end_); }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  // A member's key and its colon, at a quote after white space.
  Scanned key() {
    if (p_ == end_ || *p_ != '"') return Scanned::refused;
    ++p_;
    if (!string()) return Scanned::refused;
    if (!handler_.key(text_)) return Scanned::stopped;
    skipSpace();
    if (p_ == end_ || *p_ != ':') return Scanned::refused;
    ++p_;
    return Scanned::whole;
  }

  // Four hexadecimal digits of a \u escape.
  bool hex4(std::uint32_t& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      std::uint32_t v;
      if (c >= '0' && c <= '9')
        v = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v = static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return false;
      out = out * 16 + v;
    }
    return true;
  }

  void append(std::uint32_t code) {
    if (code < 0x80) {
      text_ += static_cast<char>(code);
    } else if (code < 0x800) {
      text_ += static_cast<char>(0xC0 | (code >> 6));
      text_ += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      text_ += static_cast<char>(0xE0 | (code >> 12));
      text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      text_ += static_cast<char>(0xF0 | (code >> 18));
      text_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      text_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // One escape after its backslash.
  bool escape() {
    if (p_ == end_) return false;
    switch (*p_++) {
      case '"':
        text_ += '"';
        return true;
      case '\\':
        text_ += '\\';
        return true;
      case '/':
        text_ += '/';
        return true;
      case 'b':
        text_ += '\b';
        return true;
      case 'f':
        text_ += '\f';
        return true;
      case 'n':
        text_ += '\n';
        return true;
      case 'r':
        text_ += '\r';
        return true;
      case 't':
        text_ += '\t';
        return true;
      case 'u': {
        std::uint32_t code = 0;
        if (!hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
        if (code >= 0xD800 && code <= 0xDBFF) {
          std::uint32_t low = 0;
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
          p_ += 2;
          if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        append(code);
        return true;
      }
      default:
        return false;
    }
  }

  // A multi-byte UTF-8 sequence at its lead byte, as RFC 3629 allows it: no overlong forms,
  // no surrogates, nothing above U+10FFFF.
  bool sequence() {
    const auto lead = static_cast<unsigned char>(*p_);
    int trailing = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the first trailing byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trailing = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trailing = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ <= trailing) return false;
    for (int i = 1; i <= trailing; ++i) {
      const auto c = static_cast<unsigned char>(p_[i]);
      if (c < low || c > high) return false;
      low = 0x80;
      high = 0xBF;
    }
    text_.append(p_, static_cast<std::size_t>(trailing + 1));
    p_ += trailing + 1;
    return true;
  }

  // A string's text after its opening quote, up to and past its closing quote, into text_.
  bool string() {
    text_.clear();
    for (;;) {
      const char* run = p_;
      p_ = plainEnd(p_, end_);
      text_.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++p_;
        if (!escape()) return false;
      } else if (!sequence()) {
        return false;
      }
    }
  }

  Scanned number() {
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_) return Scanned::refused;
    // The whole part's value as it is read; exact while it has no more than 19 digits.
    std::uint64_t whole = 0;
    const char* digits = p_;
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      while (p_ != end_ && digit(*p_)) whole = whole * 10 + static_cast<std::uint64_t>(*p_++ - '0');
    } else {
      return Scanned::refused;
    }
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !digit(*p_)) return Scanned::refused;
      while (p_ != end_ && digit(*p_)) ++p_;
      integral = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return Scanned::refused;
      while (p_ != end_ && digit(*p_)) ++p_;
      integral = false;
    }
    if (integral && p_ - digits <= 19) {
      if (*start != '-') return handler_.number_unsigned(whole) ? Scanned::whole : Scanned::stopped;
      if (whole <= std::uint64_t{1} << 63) {
        const auto value = whole == std::uint64_t{1} << 63 ? std::numeric_limits<std::int64_t>::min()
                                                           : -static_cast<std::int64_t>(whole);
        return handler_.number_integer(value) ? Scanned::whole : Scanned::stopped;
      }
    }
    if (integral) {
      if (*start == '-') {
        std::int64_t value = 0;
        auto [at, error] = std::from_chars(start, p_, value);
        if (error == std::errc{} && at == p_) return handler_.number_integer(value) ? Scanned::whole : Scanned::stopped;
      } else {
        std::uint64_t value = 0;
        auto [at, error] = std::from_chars(start, p_, value);
        if (error == std::errc{} && at == p_)
          return handler_.number_unsigned(value) ? Scanned::whole : Scanned::stopped;
      }
      // Too long for 64 bits: a double, as nlohmann reads it.
    }
#if defined(__cpp_lib_to_chars)
    double value = 0;
    auto [at, error] = std::from_chars(start, p_, value);
    if (error != std::errc{} || at != p_ || !std::isfinite(value)) return Scanned::refused;
    text_.assign(start, p_);
    return handler_.number_float(value, text_) ? Scanned::whole : Scanned::stopped;
#else
    // A standard library without floating-point from_chars: the document is read the slow way.
    return Scanned::refused;
#endif
  }

  const char* p_;
  const char* end_;
  Handler& handler_;
  std::string text_;  // the last string, key or number text handed to the handler
};

template <class Handler>
Scanned scan(std::string_view bytes, Handler& handler) {
  return JsonScanner<Handler>(bytes, handler).run();
}

}  // namespace VezuveVor::JsonReader
