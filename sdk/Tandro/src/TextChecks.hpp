#pragma once

#include "Tandry/Text/UTF8.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace Tandro::PercentDecoding {

// Whether the bytes are well-formed UTF-8.
inline bool validUTF8(std::string_view text) { return Tandry::decodedUTF8(text) == text; }

inline int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes the escapes stand for; absent when a "%" is not followed by two hexadecimal digits.
inline std::optional<std::string> decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hexValue(text[i + 1]);
    int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

}  // namespace Tandro::PercentDecoding
