#include "Tandry/Console/Redaction.hpp"

#include "Console/JSONString.hpp"
#include "Console/RedactionPatterns.hpp"

#include <nlohmann/json.hpp>

#include <unicode/utf8.h>

#include <charconv>

namespace Tandry {

namespace {

constexpr std::size_t jsonBodyLimit = 1'000'000;
// JSON nested deeper than this is read as text: the walk and the writer recurse.
constexpr std::size_t deepestJSON = 512;

bool isValidUTF8(std::string_view bytes) {
  int32_t at = 0, length = static_cast<int32_t>(bytes.size());
  while (at < length) {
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

// Whether the brackets outside strings nest deeper than the walk may go.
bool nestsTooDeep(std::string_view bytes) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    char c = bytes[index];
    if (inString) {
      if (c == '\\') {
        ++index;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepestJSON) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

// Whether arrays and objects nest deeper than `depth` levels.
bool deeperThan(const nlohmann::json& value, std::size_t depth) {
  if (!value.is_array() && !value.is_object()) return false;
  if (depth == 0) return true;
  for (const auto& element : value)
    if (deeperThan(element, depth - 1)) return true;
  return false;
}

void redactValue(nlohmann::json& value) {
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    auto redacted = redactedPersonal(redactedSecrets(text));
    if (redacted != text) text = std::move(redacted);
  } else if (value.is_array()) {
    for (auto& element : value) redactValue(element);
  } else if (value.is_object()) {
    std::optional<std::string> pairKey;
    if (auto key = value.find("key"); key != value.end() && key->is_string() && value.contains("value"))
      pairKey = key->get<std::string>();
    bool pairKeySensitive = pairKey && isSensitiveKey(*pairKey);
    for (auto member = value.begin(); member != value.end(); ++member) {
      if (isSensitiveKey(member.key()) || (member.key() == "value" && pairKeySensitive)) {
        *member = std::string(redactionMark);
      } else {
        redactValue(*member);
      }
    }
  }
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

std::optional<std::string> redactedAsJSON(std::string_view bytes,
                                          const std::function<void(const nlohmann::json&)>& read = {}) {
  if (nestsTooDeep(bytes)) return std::nullopt;
  auto parsed = nlohmann::json::parse(bytes, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  if (read) read(parsed);
  redactValue(parsed);
  std::string out;
  out.reserve(bytes.size());
  writeValue(out, parsed);
  return out;
}

}  // namespace

namespace Redaction {

std::string redactedBinaryBody(std::string_view bytes) {
  if (!mayHoldSecret(bytes)) return std::string(bytes);
  std::string masked(bytes);
  for (auto pattern : secretPatterns)
    eachMatchInBytes(pattern, bytes, [&](std::size_t begin, std::size_t end) {
      std::fill(masked.begin() + static_cast<std::ptrdiff_t>(begin), masked.begin() + static_cast<std::ptrdiff_t>(end), '*');
    });
  return masked;
}

std::string redactedBodyText(std::string_view bytes) {
  if (!isValidUTF8(bytes)) return redactedBinaryBody(bytes);
  return redactedText(bytes);
}

}  // namespace Redaction

std::string redactedJSON(std::string_view bytes) { return redactedJSON(bytes, {}); }

std::string redactedJSON(std::string_view bytes, const std::function<void(const nlohmann::json&)>& read) {
  if (bytes.empty()) return {};
  if (auto json = redactedAsJSON(bytes, read)) return std::move(*json);
  return Redaction::redactedBodyText(bytes);
}

std::string redactedJSONDocument(nlohmann::json document) {
  std::string out;
  if (deeperThan(document, deepestJSON)) {
    writeValue(out, document);
    return Redaction::redactedBodyText(out);
  }
  redactValue(document);
  writeValue(out, document);
  return out;
}

std::string redactedBody(std::string_view bytes) {
  if (bytes.empty()) return {};
  if (bytes.size() > jsonBodyLimit) return Redaction::redactedBodyText(bytes);
  return redactedJSON(bytes);
}

}  // namespace Tandry
