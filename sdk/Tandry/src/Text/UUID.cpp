/*
 * Makes random UUIDs and converts them to and from the 36-character text form. Parsing takes hex
 * digits of either case and writing gives upper case, so lower-case input does not come back
 * letter for letter.
 */
#include "Tandry/Text/UUID.hpp"

#include <openssl/rand.h>

#include <random>

namespace Tandry {

UUID UUID::random() {
  UUID made;
  // RAND_bytes returns 1 only on success; otherwise every byte is drawn again from random_device.
  if (RAND_bytes(made.bytes.data(), static_cast<int>(made.bytes.size())) != 1) {
    std::random_device device;
    for (auto& byte : made.bytes) byte = static_cast<unsigned char>(device());
  }
  // Sets version 4 in the high nibble, so 0xAB becomes 0x4B; the next line sets the variant's top
  // bits to 10, so 0xFF becomes 0xBF.
  made.bytes[6] = static_cast<unsigned char>((made.bytes[6] & 0x0F) | 0x40);
  made.bytes[8] = static_cast<unsigned char>((made.bytes[8] & 0x3F) | 0x80);
  return made;
}

std::optional<UUID> UUID::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  UUID parsed;
  std::size_t byte = 0;
  for (std::size_t index = 0; index < 36;) {
    if (index == 8 || index == 13 || index == 18 || index == 23) {
      if (text[index] != '-') return std::nullopt;
      ++index;
      continue;
    }
    // Each group between hyphens has an even number of digits, so a pair never straddles a hyphen
    // and the last one starts at 34, keeping index + 1 in range.
    int high = hex(text[index]), low = hex(text[index + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    parsed.bytes[byte++] = static_cast<unsigned char>(high * 16 + low);
    index += 2;
  }
  return parsed;
}

std::string UUID::text() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    if (index == 4 || index == 6 || index == 8 || index == 10) out += '-';
    out += digits[bytes[index] >> 4];
    out += digits[bytes[index] & 0xF];
  }
  return out;
}

}  // namespace Tandry
