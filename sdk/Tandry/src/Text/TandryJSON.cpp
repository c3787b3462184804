#include "Tandry/Text/TandryJSON.hpp"

#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Text/JSONValueText.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace Tandry::TandryJSON {

namespace {

// Counts bracket nesting outside strings; the parser itself is not asked to stop early.
bool nestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}')
      --depth;
  }
  return true;
}

bool allFinite(const nlohmann::json& json) {
  if (json.is_number_float()) return std::isfinite(json.get<double>());
  if (json.is_array() || json.is_object()) {
    for (const auto& element : json)
      if (!allFinite(element)) return false;
  }
  return true;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool leapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
  static constexpr std::array<unsigned, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `count` digits at `at`, moving past them.
std::optional<unsigned> digits(std::string_view text, std::size_t& at, std::size_t count) {
  if (at + count > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  at += count;
  return value;
}

bool expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// The exact whole number a number's text denotes, when it has one that a 64-bit integer holds:
// "3.0", "1e2" and "9007199254740993.0" are whole, "3.5" and "1e-1" are not. Read from the text,
// not from the double, which loses digits above 2^53.
struct WholeNumber {
  bool negative;
  std::uint64_t magnitude;
};

std::optional<WholeNumber> wholeNumber(std::string_view text) {
  std::size_t at = 0;
  bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  std::string digits;
  std::int64_t exponent = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) digits += text[at];
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      digits += text[at];
      --exponent;
    }
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool down = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::int64_t written = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
      written = std::min<std::int64_t>(written * 10 + (text[at] - '0'), 100000);
    exponent += down ? -written : written;
  }
  if (at != text.size()) return std::nullopt;
  while (!digits.empty() && digits.back() == '0' && exponent < 0) {
    digits.pop_back();
    ++exponent;
  }
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return negative ? std::nullopt : std::optional(WholeNumber{false, 0});
  if (exponent < 0 || static_cast<std::int64_t>(digits.size() - first) + exponent > 20) return std::nullopt;
  std::uint64_t value = 0;
  auto times10plus = [&value](unsigned digit) {
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
    return true;
  };
  for (std::size_t i = first; i < digits.size(); ++i)
    if (!times10plus(static_cast<unsigned>(digits[i] - '0'))) return std::nullopt;
  for (std::int64_t i = 0; i < exponent; ++i)
    if (!times10plus(0)) return std::nullopt;
  return WholeNumber{negative, value};
}

// The DOM builder with one change: a number written with a fraction or an exponent that is
// nonetheless a whole number in range is kept as an integer (negative zero stays a double).
class ExactNumbers : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
 public:
  explicit ExactNumbers(nlohmann::json& root) : json_sax_dom_parser(root, false) {}

  bool number_float(double value, const std::string& text) {
    if (auto whole = wholeNumber(text)) {
      if (!whole->negative) return number_unsigned(whole->magnitude);
      if (whole->magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
        return number_integer(static_cast<std::int64_t>(0 - whole->magnitude));
    }
    return json_sax_dom_parser::number_float(value, text);
  }
};

std::string nestedTooDeep(int depth = maxDepth) {
  return "the JSON text is nested deeper than " + std::to_string(depth) + " levels";
}

// Reads a JSON text straight into a JSONValue in one pass, by the document reader's rules: RFC 8259
// with strings of valid UTF-8 (escaped surrogates in pairs), a leading byte-order mark skipped,
// nothing but blanks after the value; numbers as `JSONValue::from` keeps them of the document
// ExactNumbers builds (whole numbers exactly, a negative integer a plain number, none that is not
// finite); a repeated name keeps its last value; nesting counted against maxDepth as it opens.
class ValueReader {
 public:
  explicit ValueReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  std::optional<JSONValue> read() {
    if (at_ < end_ && byte(*at_) == 0xEF) {
      if (end_ - at_ < 3 || byte(at_[1]) != 0xBB || byte(at_[2]) != 0xBF) return std::nullopt;
      at_ += 3;
    }
    JSONValue value;
    if (!readValue(value, 0)) return std::nullopt;
    blanks();
    if (at_ != end_) return std::nullopt;
    return value;
  }

  // One value from the cursor on (blanks before it skipped) inside `depth` open levels; the cursor
  // stays after it.
  std::optional<JSONValue> readOne(int depth) {
    JSONValue value;
    if (!readValue(value, depth)) return std::nullopt;
    return value;
  }
  const char* cursor() const { return at_; }

  bool tooDeep = false;

 private:
  static unsigned byte(char c) { return static_cast<unsigned char>(c); }

  void blanks() {
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool readValue(JSONValue& out, int depth) {
    blanks();
    if (at_ == end_) return false;
    switch (*at_) {
      case '{': return readObject(out, depth);
      case '[': return readArray(out, depth);
      case '"': {
        std::string text;
        if (!readString(text)) return false;
        out = JSONValue::string(std::move(text));
        return true;
      }
      case 't':
        out = JSONValue::boolean(true);
        return literal("true");
      case 'f':
        out = JSONValue::boolean(false);
        return literal("false");
      case 'n':
        out = JSONValue();
        return literal("null");
      default: return readNumber(out);
    }
  }

  bool deeper(int depth) {
    if (depth < maxDepth) return true;
    tooDeep = true;
    return false;
  }

  bool readObject(JSONValue& out, int depth) {
    if (!deeper(depth)) return false;
    ++at_;
    JSONValue::Object members;
    blanks();
    if (at_ < end_ && *at_ == '}') {
      ++at_;
      out = JSONValue::object(std::move(members));
      return true;
    }
    for (;;) {
      blanks();
      if (at_ == end_ || *at_ != '"') return false;
      std::string name;
      if (!readString(name)) return false;
      blanks();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      JSONValue member;
      if (!readValue(member, depth + 1)) return false;
      members.insert_or_assign(std::move(name), std::move(member));
      blanks();
      if (at_ == end_) return false;
      if (*at_ == ',') {
        ++at_;
        continue;
      }
      if (*at_ != '}') return false;
      ++at_;
      out = JSONValue::object(std::move(members));
      return true;
    }
  }

  bool readArray(JSONValue& out, int depth) {
    if (!deeper(depth)) return false;
    ++at_;
    JSONValue::Array items;
    blanks();
    if (at_ < end_ && *at_ == ']') {
      ++at_;
      out = JSONValue::array(std::move(items));
      return true;
    }
    for (;;) {
      items.emplace_back();
      if (!readValue(items.back(), depth + 1)) return false;
      blanks();
      if (at_ == end_) return false;
      if (*at_ == ',') {
        ++at_;
        continue;
      }
      if (*at_ != ']') return false;
      ++at_;
      out = JSONValue::array(std::move(items));
      return true;
    }
  }

  // Four hexadecimal digits at the cursor.
  bool hex4(unsigned& value) {
    if (end_ - at_ < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = *at_++;
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  static void appendScalar(std::string& text, unsigned code) {
    if (code < 0x80) {
      text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      text.push_back(static_cast<char>(0xC0 | (code >> 6)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | (code >> 12)));
      text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | (code >> 18)));
      text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  bool escape(std::string& text) {
    if (at_ == end_) return false;
    char c = *at_++;
    switch (c) {
      case '"': text.push_back('"'); return true;
      case '\\': text.push_back('\\'); return true;
      case '/': text.push_back('/'); return true;
      case 'b': text.push_back('\b'); return true;
      case 'f': text.push_back('\f'); return true;
      case 'n': text.push_back('\n'); return true;
      case 'r': text.push_back('\r'); return true;
      case 't': text.push_back('\t'); return true;
      case 'u': {
        unsigned code = 0;
        if (!hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
          unsigned low = 0;
          if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
          at_ += 2;
          if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendScalar(text, code);
        return true;
      }
      default: return false;
    }
  }

  // One UTF-8 scalar of two to four bytes at the cursor, as RFC 3629 allows them.
  bool scalar() {
    const unsigned lead = byte(*at_);
    const std::ptrdiff_t left = end_ - at_;
    auto in = [&](std::ptrdiff_t index, unsigned low, unsigned high) {
      return index < left && byte(at_[index]) >= low && byte(at_[index]) <= high;
    };
    std::ptrdiff_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
      length = in(1, 0x80, 0xBF) ? 2 : 0;
    else if (lead == 0xE0)
      length = in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
      length = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    else if (lead == 0xED)
      length = in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    else if (lead == 0xF0)
      length = in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    else if (lead >= 0xF1 && lead <= 0xF3)
      length = in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    else if (lead == 0xF4)
      length = in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (length == 0) return false;
    at_ += length;
    return true;
  }

  // Whether any of eight bytes ends a plain run: a quote, a backslash, a control character or
  // one that is not ASCII.
  static bool endsRun(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    const auto zeroIn = [&](std::uint64_t v) { return (v - ones) & ~v & high; };
    const std::uint64_t below = (word - ones * 0x20) & ~word & high;
    return (zeroIn(word ^ (ones * '"')) | zeroIn(word ^ (ones * '\\')) | below | (word & high)) != 0;
  }

  // A string at the cursor (on its opening quote); plain runs are copied whole, passed over eight
  // bytes at a time.
  bool readString(std::string& text) {
    ++at_;
    for (;;) {
      const char* run = at_;
      for (std::uint64_t word; end_ - at_ >= 8; at_ += 8) {
        std::memcpy(&word, at_, 8);
        if (endsRun(word)) break;
      }
      while (at_ < end_) {
        const unsigned c = byte(*at_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c < 0x80) {
          ++at_;
        } else if (!scalar()) {
          return false;
        }
      }
      text.append(run, static_cast<std::size_t>(at_ - run));
      if (at_ == end_) return false;
      const char c = *at_++;
      if (c == '"') return true;
      if (c != '\\' || !escape(text)) return false;
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  bool readNumber(JSONValue& out) {
    const char* start = at_;
    bool negative = false;
    if (*at_ == '-') {
      negative = true;
      ++at_;
    }
    if (at_ == end_ || !digit(*at_)) return false;
    if (*at_ == '0')
      ++at_;
    else
      while (at_ < end_ && digit(*at_)) ++at_;
    const char* integerEnd = at_;
    bool whole = true;
    if (at_ < end_ && *at_ == '.') {
      whole = false;
      ++at_;
      if (at_ == end_ || !digit(*at_)) return false;
      while (at_ < end_ && digit(*at_)) ++at_;
    }
    if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
      whole = false;
      ++at_;
      if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !digit(*at_)) return false;
      while (at_ < end_ && digit(*at_)) ++at_;
    }
    const std::string_view text(start, static_cast<std::size_t>(at_ - start));
    if (whole) {
      std::uint64_t magnitude = 0;
      const char* first = negative ? start + 1 : start;
      auto [end, problem] = std::from_chars(first, integerEnd, magnitude);
      if (problem == std::errc() && end == integerEnd) {
        if (!negative) {
          out = JSONValue::unsignedNumber(magnitude);
          return true;
        }
        if (magnitude == 0) {
          out = JSONValue::unsignedNumber(0);
          return true;
        }
        if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
          out = JSONValue::number(static_cast<double>(static_cast<std::int64_t>(0 - magnitude)));
          return true;
        }
      }
    }
    // Written with a fraction or an exponent, or an integer past 64 bits.
    if (auto exact = wholeNumber(text)) {
      if (!exact->negative) {
        out = JSONValue::unsignedNumber(exact->magnitude);
        return true;
      }
      if (exact->magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
        out = JSONValue::number(static_cast<double>(static_cast<std::int64_t>(0 - exact->magnitude)));
        return true;
      }
    }
    double value = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem == std::errc::result_out_of_range) {
      // Too large is refused below; too small reads as the nearest the machine holds.
      value = std::strtod(std::string(text).c_str(), nullptr);
    } else if (problem != std::errc() || end != text.data() + text.size()) {
      return false;
    }
    if (!std::isfinite(value)) return false;
    out = JSONValue::number(value);
    return true;
  }

  const char* at_;
  const char* end_;
};

// The first and last instants formatDate writes: 0001-01-01T00:00:00.000Z, 9999-12-31T23:59:59.999Z.
constexpr std::int64_t firstMillisecond = -62135596800000;
constexpr std::int64_t lastMillisecond = 253402300799999;

}  // namespace

std::expected<nlohmann::json, JSONError> parse(std::string_view text, int depth) {
  // nlohmann's lexer takes a NUL byte for the end of the input and would never look at what follows
  // it. No JSON text holds one (a string's must be escaped), so a text with one is refused whole.
  if (!text.empty() && std::memchr(text.data(), '\0', text.size()))
    return std::unexpected(JSONError{"the data is not valid JSON"});
  if (!nestingWithin(text, depth)) return std::unexpected(JSONError{nestedTooDeep(depth)});
  nlohmann::json json;
  ExactNumbers builder(json);
  if (!nlohmann::json::sax_parse(text, &builder) || builder.is_errored())
    return std::unexpected(JSONError{"the data is not valid JSON"});
  return json;
}

std::expected<std::string, JSONError> encode(const nlohmann::json& json) {
  if (!allFinite(json)) return std::unexpected(JSONError{"a number that is not finite cannot be written as JSON"});
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Date> parseDate(std::string_view text) {
  std::size_t at = 0;
  auto year = digits(text, at, 4);
  if (!year || !expect(text, at, '-')) return std::nullopt;
  auto month = digits(text, at, 2);
  if (!month || !expect(text, at, '-')) return std::nullopt;
  auto day = digits(text, at, 2);
  if (!day || !expect(text, at, 'T')) return std::nullopt;
  auto hour = digits(text, at, 2);
  if (!hour || !expect(text, at, ':')) return std::nullopt;
  auto minute = digits(text, at, 2);
  if (!minute || !expect(text, at, ':')) return std::nullopt;
  auto second = digits(text, at, 2);
  if (!second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 ||
      *second > 59)
    return std::nullopt;
  double fraction = 0;
  if (at < text.size() && text[at] == '.') {
    std::size_t start = at++;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start + 1) return std::nullopt;
    std::string decimal = "0" + std::string(text.substr(start, at - start));
    std::from_chars(decimal.data(), decimal.data() + decimal.size(), fraction);
  }
  std::int64_t offsetSeconds = 0;
  if (at < text.size() && text[at] == 'Z') {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int sign = text[at] == '-' ? -1 : 1;
    ++at;
    auto offsetHours = digits(text, at, 2);
    if (!offsetHours || !expect(text, at, ':')) return std::nullopt;
    auto offsetMinutes = digits(text, at, 2);
    if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) return std::nullopt;
    offsetSeconds = sign * static_cast<std::int64_t>(*offsetHours * 3600 + *offsetMinutes * 60);
  } else {
    return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  std::int64_t whole = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
  return Date{static_cast<double>(whole - offsetSeconds) + fraction};
}

std::string formatDate(Date date) {
  double milliseconds = date.secondsSince1970 * 1000.0;
  std::int64_t ms;
  if (std::isnan(milliseconds))
    ms = 0;
  else if (milliseconds <= static_cast<double>(firstMillisecond))
    ms = firstMillisecond;
  else if (milliseconds >= static_cast<double>(lastMillisecond))
    ms = lastMillisecond;
  else
    ms = std::llround(milliseconds);  // halves away from zero; in range, checked above
  std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  std::int64_t inDay = ms - days * 86400000;
  Civil civil = civilFromDays(days);
  char text[80];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(civil.year),
                civil.month, civil.day, static_cast<long long>(inDay / 3600000),
                static_cast<long long>(inDay / 60000 % 60), static_cast<long long>(inDay / 1000 % 60),
                static_cast<long long>(inDay % 1000));
  return text;
}

}  // namespace Tandry::TandryJSON

namespace Tandry {

void to_json(nlohmann::json& json, const Date& date) { json = TandryJSON::formatDate(date); }

void from_json(const nlohmann::json& json, Date& date) {
  if (json.is_number()) {
    date = Date{json.get<double>()};
    return;
  }
  if (!json.is_string())
    throw TandryJSON::DecodingFailure("expected a date as text or a number, found " + std::string(json.type_name()));
  const auto& text = json.get_ref<const std::string&>();
  auto parsed = TandryJSON::parseDate(text);
  if (!parsed) throw TandryJSON::DecodingFailure("not an RFC 3339 date: " + text);
  date = *parsed;
}

void to_json(nlohmann::json& json, const JSONValue& value) {
  auto converted = value.json();
  if (!converted) throw TandryJSON::DecodingFailure(converted.error().message);
  json = std::move(*converted);
}

std::expected<JSONValue, JSONError> parseJSONValue(std::string_view text) {
  TandryJSON::ValueReader reader(text);
  auto value = reader.read();
  if (!value) {
    if (reader.tooDeep) return std::unexpected(JSONError{TandryJSON::nestedTooDeep()});
    return std::unexpected(JSONError{"the data is not valid JSON"});
  }
  return std::move(*value);
}

std::optional<JSONValue> readJSONValue(std::string_view text, std::size_t& at, int depth) {
  if (at > text.size()) return std::nullopt;
  TandryJSON::ValueReader reader(text.substr(at));
  auto value = reader.readOne(depth);
  if (value) at += static_cast<std::size_t>(reader.cursor() - (text.data() + at));
  return value;
}

void from_json(const nlohmann::json& json, JSONValue& value) {
  auto converted = JSONValue::from(json);
  if (!converted) throw TandryJSON::DecodingFailure(converted.error().message);
  value = std::move(*converted);
}

}  // namespace Tandry
