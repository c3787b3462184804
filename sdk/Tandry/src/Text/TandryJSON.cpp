#include "Tandry/Text/TandryJSON.hpp"

#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Text/JSONValueText.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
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

std::string nestedTooDeep() { return "the JSON text is nested deeper than " + std::to_string(maxDepth) + " levels"; }

// Builds a JSONValue as the parser reads, as `JSONValue::from` would make it of the document
// ExactNumbers builds: whole numbers kept exactly, nesting counted against maxDepth as it opens.
class JSONValueBuilder {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  bool null() { return put(JSONValue()); }
  bool boolean(bool value) { return put(JSONValue::boolean(value)); }
  bool number_integer(number_integer_t value) { return put(signedValue(value)); }
  bool number_unsigned(number_unsigned_t value) { return put(JSONValue::unsignedNumber(value)); }
  bool number_float(number_float_t value, const string_t& text) {
    if (auto whole = wholeNumber(text)) {
      if (!whole->negative) return put(JSONValue::unsignedNumber(whole->magnitude));
      if (whole->magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
        return put(signedValue(static_cast<std::int64_t>(0 - whole->magnitude)));
    }
    if (!std::isfinite(value)) return false;
    return put(JSONValue::number(value));
  }
  bool string(string_t& text) { return put(JSONValue::string(std::move(text))); }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) {
    if (open_.size() >= static_cast<std::size_t>(maxDepth)) return deepened();
    open_.push_back(Open{true, {}, {}, {}});
    return true;
  }
  bool key(string_t& name) {
    open_.back().key = std::move(name);
    return true;
  }
  bool end_object() {
    auto members = std::move(open_.back().members);
    open_.pop_back();
    return put(JSONValue::object(std::move(members)));
  }
  bool start_array(std::size_t count) {
    if (open_.size() >= static_cast<std::size_t>(maxDepth)) return deepened();
    open_.push_back(Open{false, {}, {}, {}});
    if (count != static_cast<std::size_t>(-1)) open_.back().items.reserve(count);
    return true;
  }
  bool end_array() {
    auto items = std::move(open_.back().items);
    open_.pop_back();
    return put(JSONValue::array(std::move(items)));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  bool tooDeep = false;
  std::optional<JSONValue> root;

 private:
  struct Open {
    bool object;
    JSONValue::Array items;
    JSONValue::Object members;
    std::string key;
  };
  // As `from` reads an integer: a negative one is a plain number.
  static JSONValue signedValue(std::int64_t value) {
    if (value >= 0) return JSONValue::unsignedNumber(static_cast<std::uint64_t>(value));
    return JSONValue::number(static_cast<double>(value));
  }
  bool deepened() {
    tooDeep = true;
    return false;
  }
  bool put(JSONValue value) {
    if (open_.empty()) {
      root = std::move(value);
      return true;
    }
    auto& open = open_.back();
    if (open.object)
      // A repeated name keeps its last value, as the document would.
      open.members.insert_or_assign(std::move(open.key), std::move(value));
    else
      open.items.push_back(std::move(value));
    return true;
  }

  std::vector<Open> open_;
};

// The first and last instants formatDate writes: 0001-01-01T00:00:00.000Z, 9999-12-31T23:59:59.999Z.
constexpr std::int64_t firstMillisecond = -62135596800000;
constexpr std::int64_t lastMillisecond = 253402300799999;

}  // namespace

std::expected<nlohmann::json, JSONError> parse(std::string_view text) {
  if (!nestingWithin(text, maxDepth))
    return std::unexpected(JSONError{nestedTooDeep()});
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
  TandryJSON::JSONValueBuilder builder;
  if (!nlohmann::json::sax_parse(text, &builder) || !builder.root) {
    if (builder.tooDeep) return std::unexpected(JSONError{TandryJSON::nestedTooDeep()});
    return std::unexpected(JSONError{"the data is not valid JSON"});
  }
  return std::move(*builder.root);
}

void from_json(const nlohmann::json& json, JSONValue& value) {
  auto converted = JSONValue::from(json);
  if (!converted) throw TandryJSON::DecodingFailure(converted.error().message);
  value = std::move(*converted);
}

}  // namespace Tandry
