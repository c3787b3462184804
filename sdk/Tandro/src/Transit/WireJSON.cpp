/*
 * Reads JSON text into WireJSON values and writes them back compactly. WireJSON::read runs a
 * recursive-descent WireReader over the bytes and turns its Fault, a byte offset with a reason,
 * into one message. Numbers keep their original text and objects keep their member order, so
 * values survive the round trip without rounding or reordering. Spacing and the choice of escapes
 * are not kept.
 */
#include "Tandro/Transit/WireJSON.hpp"

#include "../TextChecks.hpp"
#include "Tandro/Texts.hpp"

#include <cstdint>
#include <unordered_map>

namespace Tandro {
namespace {

struct Fault {
  std::size_t at;
  std::string reason;
};

// Returns -1 for a character that is no hex digit, which fourHex turns into a fault.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one code point in one to four bytes: U+00E9 becomes C3 A9, from 0xC0 | 3 and 0x80 | 0x29.
// Surrogates must be excluded beforehand, as string() does.
void appendUTF8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A cursor over the text, used for one document. Each parsing method starts with at_ on the first
// character of its value and, on success, leaves it just past the last one; the callers skip the
// white space between. The view does not own the bytes, so they must outlive the reader.
class WireReader {
 public:
  explicit WireReader(std::string_view bytes) : in_(bytes) {}

  std::expected<WireJSON, Fault> document() {
    skip();
    auto value = this->value(0);
    if (!value) return value;
    skip();
    // Only white space may follow the value, so "1 2" is refused here.
    if (at_ < in_.size()) return fail(at_, std::string(Texts::jsonTextAfter));
    return value;
  }

 private:
  std::unexpected<Fault> fail(std::size_t at, std::string reason) {
    return std::unexpected(Fault{at, std::move(reason)});
  }
  void skip() {
    while (at_ < in_.size() && (in_[at_] == ' ' || in_[at_] == '\t' || in_[at_] == '\n' || in_[at_] == '\r')) ++at_;
  }
  bool isDigit(std::size_t at) const { return at < in_.size() && in_[at] >= '0' && in_[at] <= '9'; }

  // Picks the parser by the first character. The depth is 0 for the outermost value and grows by
  // one for each array or object around it, which bounds the recursion and so the stack.
  std::expected<WireJSON, Fault> value(int depth) {
    // Scalars count as well: a number inside maxDepth nested arrays sits at depth maxDepth and is
    // refused, while an empty innermost array passes.
    if (depth >= WireJSON::maxDepth)
      return fail(at_, std::string(Texts::jsonNestedDeeper) + std::to_string(WireJSON::maxDepth));
    if (at_ >= in_.size()) return fail(at_, std::string(Texts::jsonEndsBeforeValue));
    switch (in_[at_]) {
      case '"': {
        auto text = string();
        if (!text) return std::unexpected(text.error());
        return WireJSON::string(std::move(*text));
      }
      case '[':
        return array(depth);
      case '{':
        return object(depth);
      case 't':
        return literal("true", WireJSON::boolean(true));
      case 'f':
        return literal("false", WireJSON::boolean(false));
      case 'n':
        return literal("null", WireJSON::null());
      default:
        // Any other character ends up here, so a stray letter or bracket is reported as no value.
        return number();
    }
  }

  // Only the word itself is matched. For "nullx" the "x" stays unread and the caller refuses it as
  // a missing separator or as text after the document.
  std::expected<WireJSON, Fault> literal(std::string_view word, WireJSON made) {
    if (in_.substr(at_, word.size()) != word) return fail(at_, "not " + std::string(word));
    at_ += word.size();
    return made;
  }

  // Checks the JSON number grammar without converting, so "1.50" or an integer too large for a
  // double keeps its digits.
  std::expected<WireJSON, Fault> number() {
    const std::size_t start = at_;
    if (at_ < in_.size() && in_[at_] == '-') ++at_;
    if (at_ < in_.size() && in_[at_] == '0') {
      // A leading zero stands alone: in "01" the number ends after "0" and the "1" is left for the
      // caller to refuse.
      ++at_;
    } else if (at_ < in_.size() && in_[at_] >= '1' && in_[at_] <= '9') {
      while (isDigit(at_)) ++at_;
    } else {
      return fail(at_, std::string(Texts::jsonNoValue));
    }
    if (at_ < in_.size() && in_[at_] == '.') {
      ++at_;
      // JSON wants at least one digit after the point, and below after the exponent, so "1." and
      // "1e+" fail.
      if (!isDigit(at_)) return fail(at_, std::string(Texts::jsonNumberDigits));
      while (isDigit(at_)) ++at_;
    }
    if (at_ < in_.size() && (in_[at_] == 'e' || in_[at_] == 'E')) {
      ++at_;
      if (at_ < in_.size() && (in_[at_] == '+' || in_[at_] == '-')) ++at_;
      if (!isDigit(at_)) return fail(at_, std::string(Texts::jsonNumberDigits));
      while (isDigit(at_)) ++at_;
    }
    return WireJSON::number(std::string(in_.substr(start, at_ - start)));
  }

  std::expected<std::uint32_t, Fault> fourHex() {
    if (at_ + 4 > in_.size()) return fail(at_, std::string(Texts::jsonFourHex));
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      int digit = hexDigit(in_[at_ + i]);
      if (digit < 0) return fail(at_, std::string(Texts::jsonFourHex));
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    at_ += 4;
    return value;
  }

  // Decodes a string from its opening quote, for values and member names alike. Running out of
  // input before the closing quote is a fault, also when the text ends right after a backslash.
  std::expected<std::string, Fault> string() {
    ++at_;
    std::string out;
    while (true) {
      if (at_ >= in_.size()) return fail(in_.size(), std::string(Texts::jsonStringNotClosed));
      auto byte = static_cast<unsigned char>(in_[at_]);
      // JSON requires control characters to be escaped, so a raw line break or tab inside a string
      // is refused.
      if (byte <= 0x1F) return fail(at_ + 1, std::string(Texts::jsonControlCharacter));
      if (byte == '"') {
        ++at_;
        // Raw bytes are copied as they come, since a multi-byte character arrives in pieces; the
        // finished string is checked as a whole.
        if (!PercentDecoding::validUTF8(out)) return fail(at_, std::string(Texts::jsonNotUTF8));
        return out;
      }
      if (byte != '\\') {
        out.push_back(static_cast<char>(byte));
        ++at_;
        continue;
      }
      if (at_ + 1 >= in_.size()) return fail(in_.size(), std::string(Texts::jsonStringNotClosed));
      char escape = in_[at_ + 1];
      // Steps over the backslash and the letter together, so fourHex starts at the first digit.
      at_ += 2;
      switch (escape) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          auto high = fourHex();
          if (!high) return std::unexpected(high.error());
          std::uint32_t code = *high;
          // A low surrogate is valid only as the second half of a pair, which the branch below
          // consumes.
          if (code >= 0xDC00 && code <= 0xDFFF) return fail(at_, std::string(Texts::jsonSurrogateAlone));
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (at_ + 1 >= in_.size() || in_[at_] != '\\' || in_[at_ + 1] != 'u')
              return fail(at_, std::string(Texts::jsonSurrogateAlone));
            at_ += 2;
            auto low = fourHex();
            if (!low) return std::unexpected(low.error());
            if (*low < 0xDC00 || *low > 0xDFFF) return fail(at_, std::string(Texts::jsonSurrogateAlone));
            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
          }
          appendUTF8(out, code);
          break;
        }
        default:
          return fail(at_, std::string(Texts::jsonNoSuchEscape));
      }
    }
  }

  std::expected<WireJSON, Fault> array(int depth) {
    ++at_;
    skip();
    WireJSON::Array items;
    // An empty array is recognised only here, before the first item. After a comma the loop
    // expects a value, so "[1,]" fails at the bracket.
    if (at_ < in_.size() && in_[at_] == ']') {
      ++at_;
      return WireJSON::array(std::move(items));
    }
    while (true) {
      skip();
      auto item = value(depth + 1);
      if (!item) return item;
      items.push_back(std::move(*item));
      skip();
      if (at_ < in_.size() && in_[at_] == ',') {
        ++at_;
        continue;
      }
      if (at_ < in_.size() && in_[at_] == ']') {
        ++at_;
        return WireJSON::array(std::move(items));
      }
      return fail(at_, std::string(Texts::jsonArraySeparators));
    }
  }

  std::expected<WireJSON, Fault> object(int depth) {
    ++at_;
    skip();
    WireJSON::Object members;
    // Maps each name to its position in members, so a repeated name is found without a search
    // through the list.
    std::unordered_map<std::string, std::size_t> index;
    if (at_ < in_.size() && in_[at_] == '}') {
      ++at_;
      return WireJSON::object(std::move(members));
    }
    while (true) {
      if (at_ >= in_.size() || in_[at_] != '"') return fail(at_, std::string(Texts::jsonMemberName));
      auto name = string();
      if (!name) return std::unexpected(name.error());
      skip();
      if (at_ >= in_.size() || in_[at_] != ':') return fail(at_, std::string(Texts::jsonMemberColon));
      ++at_;
      skip();
      auto item = value(depth + 1);
      if (!item) return item;
      // For a repeated name the last value wins but the first position stays: {"a":1,"b":2,"a":3}
      // becomes {"a":3,"b":2}. The map copies the name, so it can still be moved into members
      // afterwards.
      auto [found, added] = index.try_emplace(*name, members.size());
      if (added)
        members.push_back({std::move(*name), std::move(*item)});
      else
        members[found->second].value = std::move(*item);
      skip();
      if (at_ < in_.size() && in_[at_] == ',') {
        ++at_;
        // The loop head wants a quote next, so a trailing comma before "}" is refused.
        skip();
        continue;
      }
      if (at_ < in_.size() && in_[at_] == '}') {
        ++at_;
        return WireJSON::object(std::move(members));
      }
      return fail(at_, std::string(Texts::jsonObjectSeparators));
    }
  }

  std::string_view in_;
  std::size_t at_ = 0;
};

void writeString(std::string& out, const std::string& text) {
  static constexpr char digits[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    // Where char is signed, UTF-8 bytes are negative and would pass the test below 0x20; the cast
    // prevents that.
    auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case 0x08:
        out += "\\b";
        break;
      case 0x09:
        out += "\\t";
        break;
      case 0x0A:
        out += "\\n";
        break;
      case 0x0C:
        out += "\\f";
        break;
      case 0x0D:
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(digits[byte >> 4]);
          out.push_back(digits[byte & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

std::expected<WireJSON, WireJSON::Malformed> WireJSON::read(std::string_view bytes) {
  auto value = WireReader(bytes).document();
  if (!value)
    return std::unexpected(
        Malformed{std::string(Texts::notJSONAtByte) + std::to_string(value.error().at) + ": " + value.error().reason});
  return std::move(*value);
}

// Appends to out and recurses into arrays and objects with the same buffer, so nested values need
// no strings of their own.
void WireJSON::write(std::string& out) const {
  switch (kind()) {
    case Kind::null:
      out += "null";
      return;
    case Kind::boolean:
      out += *boolValue() ? "true" : "false";
      return;
    case Kind::number:
      out += numberValue()->text;
      // The text as it was read, which is why nothing is rounded or reformatted.
      return;
    case Kind::string:
      writeString(out, *stringValue());
      return;
    case Kind::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : *arrayValue()) {
        if (!first) out.push_back(',');
        first = false;
        item.write(out);
      }
      out.push_back(']');
      return;
    }
    case Kind::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& member : *objectValue()) {
        if (!first) out.push_back(',');
        first = false;
        writeString(out, member.name);
        out.push_back(':');
        member.value.write(out);
      }
      out.push_back('}');
      return;
    }
  }
}

// Null stands both for a missing name and for a value that is no object. The search is linear and
// returns the first match; objects built by the reader have unique names.
const WireJSON* WireJSON::member(std::string_view name) const {
  auto members = objectValue();
  if (!members) return nullptr;
  for (const auto& member : *members)
    if (member.name == name) return &member.value;
  return nullptr;
}

}  // namespace Tandro
