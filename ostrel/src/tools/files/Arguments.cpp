/*
 * Reads a tool call's arguments leniently. The public readers walk their keys and fetch values
 * through member; text takes strings, number converts through fromJson and fromText, and the flags
 * go through truthy. Each typed read follows a check of the value's kind, so an unfitting value
 * moves the search on to the next key.
 */
#include "tools/files/Arguments.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace ostrel::files {

namespace {

// The pointer leads into args, so it holds just while args lives unchanged.
const nlohmann::json* member(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::optional<std::uint64_t> fromText(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  // from_chars takes no plus sign, so one is removed here; the digit check that follows rejects
  // "-5", "+-5" and "++5".
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // " 12 " gives 12, while "12.5" stops at the point and a number past 64 bits sets ec, so both
  // give nothing.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> fromJson(const nlohmann::json& v) {
  // Tested first because is_number_integer is also true for unsigned values, and int64 cannot hold
  // those above 2^63 - 1.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // NaN, negative and too large values are dealt with before the cast, which is undefined
    // outside the target's range.
    if (std::isnan(d) || d <= 0) return 0;
    // 2^64 is exactly representable; anything at or above it saturates.
    if (d >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(std::trunc(d));
  }
  if (v.is_string()) return fromText(v.get_ref<const std::string&>());
  return std::nullopt;
}

bool truthy(const nlohmann::json* v) {
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (!v->is_string()) return false;
  const auto& s = v->get_ref<const std::string&>();
  // The length check keeps the loop inside the text: "TRUE" passes, "true " does not.
  if (s.size() != 4) return false;
  const char* want = "true";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != want[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> text(const nlohmann::json& args, Keys keys) {
  for (auto key : keys)
    if (auto* v = member(args, key); v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

std::optional<std::uint64_t> number(const nlohmann::json& args, Keys keys) {
  for (auto key : keys)
    if (auto* v = member(args, key))
      if (auto n = fromJson(*v)) return n;
  return std::nullopt;
}

bool flag(const nlohmann::json& args, std::string_view first, std::string_view second) {
  // The first key decides when it is present with a usable value; otherwise the second.
  if (auto* v = member(args, first); v && (v->is_boolean() || v->is_string())) {
    if (truthy(v)) return true;
  }
  return truthy(member(args, second));
}

bool anyFlag(const nlohmann::json& args, Keys keys) {
  for (auto key : keys)
    if (truthy(member(args, key))) return true;
  return false;
}

}  // namespace ostrel::files
