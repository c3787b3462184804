#pragma once

#include <string>
#include <string_view>

namespace Tandro {

// The text with its ASCII capitals made small, whatever the locale: header names, the brands of
// file types and file name extensions compare so.
inline std::string lowered(std::string_view text) {
  std::string out;
  for (char c : text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return out;
}

}  // namespace Tandro
