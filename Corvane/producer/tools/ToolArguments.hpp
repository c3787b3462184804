#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane {

// The decoded JSON object of one studio tool call, read only through its accessors. A key that is
// absent reads as not given; booleans read as the numbers 1 and 0.
class ToolArguments {
 public:
  ToolArguments() = default;
  explicit ToolArguments(nlohmann::json object);

  // The argument bytes as an object; empty arguments when they are not JSON (UTF-8 included),
  // nest deeper than 64 levels, or are not an object at the top.
  static ToolArguments decode(const QByteArray& bytes);

  // A JSON array's texts and numbers (in text form), other items skipped; a single text as a
  // list of one; anything else empty.
  std::vector<std::string> list(std::string_view key) const;
  // A clock text (or a number read as one) as frames; nothing when absent; throws
  // StudioTools::Refusal ("<key> is a time like 12:40 or 1:02:03.") when it does not read.
  std::optional<std::int64_t> time(std::string_view key) const;
  // A number (true when not zero) or the texts "true" and "false"; nothing otherwise.
  std::optional<bool> flag(std::string_view key) const;
  // A number's integer part (toward zero) or a text of decimal digits with an optional sign;
  // nothing for anything else or what a 64-bit integer does not hold.
  std::optional<std::int64_t> number(std::string_view key) const;
  // A text that holds more than spaces and tabs, as sent; throws StudioTools::Refusal
  // ("<key> is needed.") otherwise.
  std::string text(std::string_view key) const;

  // The text without the given characters at either end (white space and line breaks unless told).
  static std::string trimmed(const std::string& text, const char* space = " \t\r\n\v\f");

  // The raw value under the key, for tools that accept only one JSON form.
  const nlohmann::json* at(std::string_view key) const;
  // The value under the key when it is an array of JSON objects (possibly empty); nothing when it
  // is missing, not an array, or holds anything but objects.
  const nlohmann::json* objects(std::string_view key) const;

 private:
  nlohmann::json object_ = nlohmann::json::object();
};

}  // namespace Corvane
