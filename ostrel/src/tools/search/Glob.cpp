/*
 * Turns a glob into an anchored regular expression, and writes text as a quoted literal. Both make
 * one pass over the input. The quoting relies on decode() to take one UTF-8 character at a time,
 * so it escapes by character and falls back to single bytes where decoding fails.
 */
#include "tools/search/Glob.hpp"

#include <cstdio>
#include <cstdint>

namespace ostrel::search {

std::string globToRegex(std::string_view glob) {
  std::string out = glob.find('/') != std::string_view::npos ? "^" : "(^|/)";
  for (std::size_t i = 0; i < glob.size(); ++i) {
    char c = glob[i];
    if (c == '*' && i + 1 < glob.size() && glob[i + 1] == '*') {
      if (i + 2 < glob.size() && glob[i + 2] == '/') {
        out += "(.*/)?";
        i += 2;
      } else {
        out += ".*";
        i += 1;
      }
    } else if (c == '*') {
      out += "[^/]*";
    } else if (c == '?') {
      out += "[^/]";
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/' ||
               static_cast<unsigned char>(c) >= 0x80) {
      // Bytes from 0x80 on are parts of UTF-8 characters, which a backslash before each byte would
      // break up.
      out += c;
    } else {
      out += '\\';
      out += c;
    }
  }
  out += '$';
  return out;
}

namespace {

// Decodes one UTF-8 scalar at s[i]; on invalid bytes gives the byte and length 1 with ok false.
std::uint32_t decode(std::string_view s, std::size_t i, std::size_t& length, bool& ok) {
  auto b = static_cast<unsigned char>(s[i]);
  ok = true;
  length = 1;
  if (b < 0x80) return b;
  // n is the number of continuation bytes the lead byte asks for, or -1 for a byte that cannot
  // lead.
  int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) {
    ok = false;
    return b;
  }
  // The mask keeps the payload bits of the lead byte: for C3 A9, n is 1, C3 & 1F gives 3, and (3
  // << 6) | 29 gives E9.
  std::uint32_t cp = b & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      ok = false;
      return b;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  length = static_cast<std::size_t>(n) + 1;
  return cp;
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length;
    bool ok;
    std::uint32_t cp = decode(text, i, length, ok);
    char buffer[16];
    if (!ok) {
      // decode() gives length 1 here, so the next round starts at the following byte.
      std::snprintf(buffer, sizeof buffer, "\\x%02x", cp);
      out += buffer;
    } else if (cp == '"')
      out += "\\\"";
    else if (cp == '\\')
      out += "\\\\";
    else if (cp == '\n')
      out += "\\n";
    else if (cp == '\t')
      out += "\\t";
    else if (cp == '\r')
      out += "\\r";
    else if (cp == 0)
      out += "\\0";
    else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", cp);
      out += buffer;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  out += '"';
  return out;
}

}  // namespace ostrel::search
