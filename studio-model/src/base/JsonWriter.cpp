#include "VezuveVor/base/JsonWriter.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <cmath>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace VezuveVor {

namespace {

// Length of the UTF-8 sequence at `at`, or 0 when it is not well formed.
std::size_t utf8Length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(at);
  if (first < 0x80) return 1;
  std::size_t length;
  std::uint32_t min;
  std::uint32_t code;
  if ((first & 0xE0) == 0xC0) {
    length = 2;
    min = 0x80;
    code = first & 0x1F;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
    min = 0x800;
    code = first & 0x0F;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
    min = 0x10000;
    code = first & 0x07;
  } else
    return 0;
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

constexpr const char* notUTF8 = "text is not UTF-8";

// The text as a JSON string, quotes and all; false when it is not UTF-8.
bool appendText(std::string& out, std::string_view text, bool escapeSlashes) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of bytes written as they are, appended at once.
    std::size_t plain = i;
    while (plain < text.size()) {
      const auto b = static_cast<unsigned char>(text[plain]);
      if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\' || b == '/') break;
      ++plain;
    }
    if (plain != i) {
      out.append(text.data() + i, plain - i);
      i = plain;
      if (i == text.size()) break;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t length = utf8Length(text, i);
      if (length == 0) return false;
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += escapeSlashes ? "\\/" : "/";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return true;
}

class Writer {
 public:
  Writer(JsonWriter::Layout layout, JsonWriter::Slashes slashes)
      : pretty_(layout == JsonWriter::Layout::pretty), escapeSlashes_(slashes == JsonWriter::Slashes::escaped) {}

  bool value(const nlohmann::json& json, int depth) {
    using Type = nlohmann::json::value_t;
    switch (json.type()) {
      case Type::null:
        out_ += "null";
        return true;
      case Type::boolean:
        out_ += json.get<bool>() ? "true" : "false";
        return true;
      case Type::number_integer:
        number(json.get<std::int64_t>());
        return true;
      case Type::number_unsigned:
        number(json.get<std::uint64_t>());
        return true;
      case Type::number_float:
        return floating(json.get<double>());
      case Type::string:
        return string(json.get_ref<const std::string&>());
      case Type::array:
        return array(json, depth);
      case Type::object:
        return object(json, depth);
      case Type::binary:
      case Type::discarded:
        error = "value of no JSON type";
        return false;
    }
    return false;
  }

  std::string out_;
  std::string error;

 private:
  template <class Integer>
  void number(Integer n) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out_.append(buffer, result.ptr);
  }

  bool floating(double d) {
    if (!std::isfinite(d)) {
      error = "number is not finite";
      return false;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    out_.append(buffer, result.ptr);
    return true;
  }

  bool string(std::string_view text) {
    if (JsonWriter::appendString(out_, text, escapeSlashes_ ? JsonWriter::Slashes::escaped : JsonWriter::Slashes::plain))
      return true;
    error = notUTF8;
    return false;
  }

  void newline(int depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  bool array(const nlohmann::json& json, int depth) {
    if (json.empty()) {
      out_ += "[]";
      return true;
    }
    out_ += '[';
    bool first = true;
    for (const auto& element : json) {
      if (!first) out_ += ',';
      first = false;
      newline(depth + 1);
      if (!value(element, depth + 1)) return false;
    }
    newline(depth);
    out_ += ']';
    return true;
  }

  bool object(const nlohmann::json& json, int depth) {
    if (json.empty()) {
      out_ += "{}";
      return true;
    }
    // The object's map iterates in byte order of its keys, which is the order written; should
    // that container ever change, this stops the build rather than the order.
    static_assert(std::is_same_v<nlohmann::json::object_t,
                                 std::map<std::string, nlohmann::json, std::less<>,
                                          std::allocator<std::pair<const std::string, nlohmann::json>>>>);
    out_ += '{';
    bool first = true;
    for (const auto& [key, member] : json.get_ref<const nlohmann::json::object_t&>()) {
      if (!first) out_ += ',';
      first = false;
      newline(depth + 1);
      if (!string(key)) return false;
      out_ += pretty_ ? " : " : ":";
      if (!value(member, depth + 1)) return false;
    }
    newline(depth);
    out_ += '}';
    return true;
  }

  bool pretty_;
  bool escapeSlashes_;
};

}  // namespace

bool JsonWriter::appendString(std::string& out, std::string_view text, Slashes slashes) {
  return appendText(out, text, slashes == Slashes::escaped);
}

std::expected<std::string, std::string> JsonWriter::write(const nlohmann::json& value, Layout layout,
                                                         Slashes slashes) {
  Writer writer(layout, slashes);
  if (!writer.value(value, 0)) return std::unexpected(writer.error);
  return std::move(writer.out_);
}

}  // namespace VezuveVor
