#include "util/Text.hpp"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace ostrel::util {

namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for stray bytes).
std::size_t sequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}

std::size_t nextBoundary(std::string_view text, std::size_t i) {
  std::size_t len = sequenceLength(static_cast<unsigned char>(text[i]));
  if (i + len > text.size()) return i + 1;
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return i + 1;
  return i + len;
}

// The code point of a well-formed sequence at i, and its length.
std::uint32_t decode(std::string_view text, std::size_t i, std::size_t& len) {
  std::size_t end = nextBoundary(text, i);
  len = end - i;
  auto c = static_cast<unsigned char>(text[i]);
  if (len == 1) return c;
  std::uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return cp;
}

bool whiteSpace(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i = nextBoundary(text, i)) ++count;
  return count;
}

std::string clamp(std::string_view text, std::size_t max) {
  std::size_t i = 0;
  std::size_t count = 0;
  while (i < text.size() && count < max) {
    i = nextBoundary(text, i);
    ++count;
  }
  if (i >= text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  out += "\xE2\x80\xA6";
  return out;
}

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t len;
    if (!whiteSpace(decode(text, begin, len))) break;
    begin += len;
  }
  std::size_t end = begin;
  std::size_t lastKept = begin;
  while (end < text.size()) {
    std::size_t len;
    bool space = whiteSpace(decode(text, end, len));
    end += len;
    if (!space) lastKept = end;
  }
  return std::string(text.substr(begin, lastKept - begin));
}

bool blank(std::string_view text) { return trim(text).empty(); }

std::string uuidFrom(std::array<std::uint8_t, 16> bytes) {
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

std::string uuid() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t have = 0;
  while (have < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + have, bytes.size() - have, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    have += static_cast<std::size_t>(got);
  }
  return uuidFrom(bytes);
}

std::string lossyUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = nextBoundary(text, i);
    std::size_t len;
    std::uint32_t cp = decode(text, i, len);
    bool bad = (end - i == 1 && static_cast<unsigned char>(text[i]) >= 0x80) ||
               (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
               (len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
    if (bad)
      out += "\xEF\xBF\xBD";
    else
      out.append(text.substr(i, end - i));
    i = end;
  }
  return out;
}

}  // namespace ostrel::util
