#include "Tandry/Console/Redaction.hpp"

#include "Console/JSONString.hpp"
#include "Console/RedactionPatterns.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <nlohmann/json.hpp>

#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace Tandry {

namespace {

constexpr std::size_t jsonBodyLimit = 1'000'000;
// JSON nested deeper than this is read as text: the walk and the writer recurse.
constexpr std::size_t deepestJSON = 512;

bool isValidUTF8(std::string_view bytes) {
  if (isASCII(bytes)) return true;
  int32_t at = 0, length = static_cast<int32_t>(bytes.size());
  while (at < length) {
    // Eight ASCII bytes at a time.
    if (std::uint64_t word; at + 8 <= length && (std::memcpy(&word, bytes.data() + at, 8), !(word & 0x8080808080808080ULL))) {
      at += 8;
      continue;
    }
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    UChar32 scalar;
    U8_NEXT(reinterpret_cast<const uint8_t*>(bytes.data()), at, length, scalar);
    if (scalar < 0) return false;
  }
  return true;
}

void writeString(std::string& out, std::string_view text) { appendJSONString(out, text, false); }

template <typename Number>
void writeNumber(std::string& out, Number number) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  if (error == std::errc()) out.append(buffer, end);
}

// Compact, object keys sorted (the parsed objects keep them so), "/" not escaped.
void writeValue(std::string& out, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto member = value.begin(); member != value.end(); ++member) {
        if (!first) out += ',';
        first = false;
        writeString(out, member.key());
        out += ':';
        writeValue(out, *member);
      }
      out += '}';
      break;
    }
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        writeValue(out, element);
      }
      out += ']';
      break;
    }
    case nlohmann::json::value_t::string: writeString(out, value.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case nlohmann::json::value_t::number_integer: writeNumber(out, value.get<std::int64_t>()); break;
    case nlohmann::json::value_t::number_unsigned: writeNumber(out, value.get<std::uint64_t>()); break;
    case nlohmann::json::value_t::number_float: writeNumber(out, value.get<double>()); break;
    default: out += "null"; break;
  }
}

// The text of a string value after the secret and personal rules, or none when they would change
// nothing. Both need a character the text may lack (a secret's trigger; an "@", a digit or a byte
// above 0x7F for personal data), so most values are passed without a copy.
std::optional<std::string> redactedString(std::string_view text) {
  bool personal = std::ranges::any_of(text, [](char c) {
    return c == '@' || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
  });
  if (!personal && !mayHoldSecret(text)) return std::nullopt;
  auto redacted = redactedPersonal(redactedSecrets(text));
  if (redacted == text) return std::nullopt;
  return redacted;
}

// Writes the value as `writeValue` does with the redaction applied on the way: in every object the
// value of a sensitive key becomes "***", and so does "value" beside a "key" that names a sensitive
// key; every other text passes the secret and personal rules. The document is only read. False
// when arrays and objects nest more than `depth` levels (what was written is then of no use).
bool writeRedacted(std::string& out, const nlohmann::json& value, std::size_t depth) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      if (depth == 0) return false;
      bool pairKeySensitive = false;
      if (auto key = value.find("key"); key != value.end() && key->is_string() && value.contains("value"))
        pairKeySensitive = isSensitiveKey(key->get_ref<const std::string&>());
      out += '{';
      bool first = true;
      for (auto member = value.begin(); member != value.end(); ++member) {
        if (!first) out += ',';
        first = false;
        writeString(out, member.key());
        out += ':';
        if (isSensitiveKey(member.key()) || (pairKeySensitive && member.key() == "value")) {
          writeString(out, redactionMark);
        } else if (!writeRedacted(out, *member, depth - 1)) {
          return false;
        }
      }
      out += '}';
      return true;
    }
    case nlohmann::json::value_t::array: {
      if (depth == 0) return false;
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        if (!writeRedacted(out, element, depth - 1)) return false;
      }
      out += ']';
      return true;
    }
    case nlohmann::json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      auto redacted = redactedString(text);
      writeString(out, redacted ? *redacted : text);
      return true;
    }
    default: writeValue(out, value); return true;
  }
}

// The document redacted and written; nested deeper than the walk may go, it is written back as
// it is and redacted as text.
std::string redactedDocument(const nlohmann::json& document, std::size_t sizeHint) {
  std::string out;
  out.reserve(sizeHint);
  if (writeRedacted(out, document, deepestJSON)) return out;
  out.clear();
  writeValue(out, document);
  return Redaction::redactedBodyText(out);
}

std::optional<std::string> redactedAsJSON(std::string_view bytes,
                                          const std::function<void(const nlohmann::json&)>& read = {}) {
  auto parsed = TandryJSON::parse(bytes, int(deepestJSON));
  if (!parsed) return std::nullopt;
  if (read) read(*parsed);
  return redactedDocument(*parsed, bytes.size());
}

}  // namespace

namespace Redaction {

namespace {

// Bytes read one character a byte, every byte of a secret overwritten with "*" (same length); none
// when nothing matched.
std::optional<std::string> redactedBinaryBodyIfChanged(std::string_view bytes) {
  if (!mayHoldSecret(bytes)) return std::nullopt;
  std::string masked(bytes);
  bool changed = false;
  for (auto pattern : secretPatterns)
    eachMatchInBytes(pattern, bytes, [&](std::size_t begin, std::size_t end) {
      changed = true;
      std::fill(masked.begin() + static_cast<std::ptrdiff_t>(begin), masked.begin() + static_cast<std::ptrdiff_t>(end), '*');
    });
  if (!changed) return std::nullopt;
  return masked;
}

}  // namespace

std::optional<std::string> redactedBodyTextIfChanged(std::string_view bytes) {
  // One reading tells whether the bytes are ASCII throughout (so valid UTF-8) and what the text
  // chain needs.
  auto found = triggersOf(bytes);
  if (found.nonASCII && !isValidUTF8(bytes)) return redactedBinaryBodyIfChanged(bytes);
  return redactedTextAsReadIfChanged(bytes, std::move(found));
}

std::string redactedBodyText(std::string_view bytes) {
  auto changed = redactedBodyTextIfChanged(bytes);
  return changed ? std::move(*changed) : std::string(bytes);
}

}  // namespace Redaction

std::string redactedJSON(std::string_view bytes) { return redactedJSON(bytes, {}); }

std::string redactedJSON(std::string_view bytes, const std::function<void(const nlohmann::json&)>& read) {
  if (bytes.empty()) return {};
  if (auto json = redactedAsJSON(bytes, read)) return std::move(*json);
  return Redaction::redactedBodyText(bytes);
}

std::string redactedJSONDocument(const nlohmann::json& document, std::size_t sizeHint) {
  return redactedDocument(document, sizeHint);
}

std::optional<std::string> redactedBodyIfChanged(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  if (bytes.size() <= jsonBodyLimit)
    if (auto json = redactedAsJSON(bytes)) return json;
  return Redaction::redactedBodyTextIfChanged(bytes);
}

std::string redactedBody(std::string_view bytes) {
  auto changed = redactedBodyIfChanged(bytes);
  return changed ? std::move(*changed) : std::string(bytes);
}

}  // namespace Tandry
