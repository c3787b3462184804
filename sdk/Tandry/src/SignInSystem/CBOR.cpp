/*
 * Writes the few CBOR items that a passkey attestation needs and unwraps a byte string. Each item
 * starts with the bytes from head, which hold its type and its length or count; bytes, text and
 * attestationObject put their content after them.
 */
#include "Tandry/SignInSystem/CBOR.hpp"

namespace Tandry::CBOR {

// Uses the shortest form that fits. The major type fills the top three bits, and the low five hold
// the value or tell how many bytes follow, high byte first. For head(2, 300) that is 0x40 | 25 =
// 0x59, then 0x01 0x2C.
std::string head(unsigned major, std::uint64_t value) {
  const char type = static_cast<char>(major << 5);
  std::string out;
  auto big = [&](int count) {
    for (int shift = (count - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
  };
  if (value < 24) {
    out += static_cast<char>(type | static_cast<char>(value));
  } else if (value <= 0xFF) {
    out += static_cast<char>(type | 24);
    big(1);
  } else if (value <= 0xFFFF) {
    out += static_cast<char>(type | 25);
    big(2);
  } else if (value <= 0xFFFFFFFF) {
    out += static_cast<char>(type | 26);
    big(4);
  } else {
    out += static_cast<char>(type | 27);
    big(8);
  }
  return out;
}

std::string bytes(std::string_view data) { return head(2, data.size()) + std::string(data); }

std::string text(std::string_view data) { return head(3, data.size()) + std::string(data); }

// The statement must already be encoded CBOR, as it is inserted unchanged; an empty one becomes an
// empty map, 0xA0.
std::string attestationObject(std::string_view format, std::string_view statement, std::string_view authenticatorData) {
  // Shorter keys first: "fmt", "attStmt", "authData".
  return head(5, 3) + text("fmt") + text(format) + text("attStmt") +
         (statement.empty() ? head(5, 0) : std::string(statement)) + text("authData") + bytes(authenticatorData);
}

std::optional<std::string> byteStringContent(std::string_view item) {
  if (item.empty() || static_cast<unsigned char>(item[0]) >> 5 != 2) return std::nullopt;
  const unsigned extra = static_cast<unsigned char>(item[0]) & 31;
  std::uint64_t length = extra;
  std::size_t offset = 1;
  if (extra >= 24) {
    // 28 to 31 carry no length, which rules out strings of indefinite length.
    if (extra > 27) return std::nullopt;
    const std::size_t count = std::size_t{1} << (extra - 24);
    if (item.size() < 1 + count) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = length << 8 | static_cast<unsigned char>(item[1 + i]);
    offset += count;
  }
  // The item must end exactly where its content does. For 0x58 0x25 the content is 37 bytes, so 39
  // bytes in all pass, while 38 or 40 give nothing.
  if (item.size() - offset != length) return std::nullopt;
  return std::string(item.substr(offset));
}

}  // namespace Tandry::CBOR
