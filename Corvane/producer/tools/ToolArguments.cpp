/*
 * Turns the argument bytes of one tool call into a JSON object and reads typed values out of it,
 * accepting several JSON forms for the same value. The constructor makes sure that a JSON object
 * is held, and the readers that take a key find their value through at. They fail in two ways:
 * list, flag, number and objects give back an empty result, while time and text throw a refusal
 * that names the key.
 */
#include "ToolArguments.hpp"

#include "StudioTools.hpp"
#include "StudioToolsTexts.hpp"

#include "VezuveVor/words/ProducerClock.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Corvane {

namespace {

using json = nlohmann::json;

constexpr int deepest = 64;

struct TooDeep {};

// Adds no separator, so the tail has to begin with its own space, as in “title is needed.”
QString keyed(std::string_view key, const char* tail) {
  return QString::fromUtf8(key.data(), qsizetype(key.size())) + QString::fromUtf8(tail);
}

// A number as the brain would read it back: integers in decimal, others in their shortest
// round-trip form, a boolean as 1 or 0.
std::string numberText(const json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  // Has to come before the signed test, because the library counts unsigned values as integers
  // too; read as signed, a value above 2^63 - 1 would turn negative.
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out. 7.7
  // gives “7.7” and 1e300 gives “1e+300”.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
  return std::string(buffer, written.ptr);
}

bool isNumber(const json& value) { return value.is_number() || value.is_boolean(); }

}  // namespace

ToolArguments::ToolArguments(json object) : object_(object.is_object() ? std::move(object) : json::object()) {}

ToolArguments ToolArguments::decode(const QByteArray& bytes) {
  // Nesting is bounded so that no brain can make the parse or the value's destruction deep.
  const json::parser_callback_t bounded = [](int depth, json::parse_event_t, json&) {
    // Throwing ends the parse at once; returning false would only drop the value and go on reading
    // deeper.
    if (depth > deepest) throw TooDeep{};
    return true;
  };
  try {
    // The last argument turns off the library's parse exceptions: malformed bytes give a discarded
    // value, which is not an object and so ends as empty arguments.
    json parsed = json::parse(bytes.constData(), bytes.constData() + bytes.size(), bounded, false);
    if (parsed.is_object()) return ToolArguments(std::move(parsed));
  } catch (const TooDeep&) {
  }
  return ToolArguments();
}

// A key holding JSON null is present and gives a pointer to that null. The pointer leads into
// object_, so it must not outlive these arguments.
const json* ToolArguments::at(std::string_view key) const {
  const auto found = object_.find(std::string(key));
  return found == object_.end() ? nullptr : &*found;
}

const json* ToolArguments::objects(std::string_view key) const {
  const json* value = at(key);
  if (!value || !value->is_array() || !std::ranges::all_of(*value, [](const json& item) { return item.is_object(); }))
    return nullptr;
  return value;
}

std::vector<std::string> ToolArguments::list(std::string_view key) const {
  const json* value = at(key);
  std::vector<std::string> out;
  if (!value) return out;
  if (value->is_string()) {
    out.push_back(value->get<std::string>());
  } else if (value->is_array()) {
    for (const json& item : *value) {
      if (item.is_string())
        out.push_back(item.get<std::string>());
      else if (isNumber(item))
        out.push_back(numberText(item));
    }
  }
  return out;
}

std::optional<std::int64_t> ToolArguments::time(std::string_view key) const {
  const json* value = at(key);
  if (!value) return std::nullopt;
  std::optional<std::int64_t> frames;
  if (value->is_string())
    frames = VezuveVor::ProducerClock::frames(value->get_ref<const std::string&>());
  else if (isNumber(*value))
    frames = VezuveVor::ProducerClock::frames(numberText(*value));
  // Null, arrays and objects end here as well, since frames stays empty for them; only a missing
  // key counts as not given.
  if (!frames) throw StudioTools::Refusal{keyed(key, StudioToolsTexts::isTime)};
  return frames;
}

// The texts must match exactly: “yes” or “True” reads like a missing key, so a caller cannot tell
// the two apart.
std::optional<bool> ToolArguments::flag(std::string_view key) const {
  const json* value = at(key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (text == "true") return true;
    if (text == "false") return false;
  }
  return std::nullopt;
}

std::optional<std::int64_t> ToolArguments::number(std::string_view key) const {
  const json* value = at(key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_unsigned()) {
    const auto whole = value->get<std::uint64_t>();
    // A larger value would wrap to a negative number in the cast below.
    if (whole > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::int64_t(whole);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) {
    const double truncated = std::trunc(value->get<double>());
    // Only what a 64-bit integer holds converts; 2^63 itself does not.
    if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0)
      return std::nullopt;
    return std::int64_t(truncated);
  }
  if (value->is_string()) {
    std::string_view text = value->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
      negative = text.front() == '-';
      text.remove_prefix(1);
    }
    // One sign at most has been taken off, so “+-16” still holds a minus here and is turned down,
    // as is a lone “+”.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // The digits read as a magnitude first, so that -9223372036854775808 still fits.
    std::uint64_t magnitude = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return std::nullopt;
    constexpr std::uint64_t largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (negative) {
      if (magnitude > largest + 1) return std::nullopt;
      // The magnitude 2^63 has no positive signed counterpart to negate, so the minimum is
      // returned directly.
      return magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
    }
    if (magnitude > largest) return std::nullopt;
    return std::int64_t(magnitude);
  }
  return std::nullopt;
}

// Characters inside the text stay: “ a b ” has begin 1 and its last kept character at 3, which
// gives the three characters “a b”.
std::string ToolArguments::trimmed(const std::string& text, const char* space) {
  const std::size_t begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// Numbers are not turned into text here, so a target of -16 without quotes is refused as missing.
std::string ToolArguments::text(std::string_view key) const {
  const json* value = at(key);
  if (value && value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (text.find_first_not_of(" \t") != std::string::npos) return text;
  }
  throw StudioTools::Refusal{keyed(key, StudioToolsTexts::isNeeded)};
}

}  // namespace Corvane
