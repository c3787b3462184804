#include "Tandry/Text/Base64.hpp"

#include <array>

namespace Tandry {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string base64Encoded(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += {alphabet[v >> 18], alphabet[v >> 12 & 63], alphabet[v >> 6 & 63], alphabet[v & 63]};
  }
  if (std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += alphabet[v >> 18];
    out += alphabet[v >> 12 & 63];
    out += rest == 2 ? alphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64URLEncoded(std::string_view bytes) {
  std::string out = base64Encoded(bytes);
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+')
      c = '-';
    else if (c == '/')
      c = '_';
  }
  return out;
}

std::optional<std::string> base64Decoded(std::string_view text) {
  static const auto table = [] {
    std::array<int, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
    return values;
  }();
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return std::string();
  // Every quad but the last has no padding: four letters make three bytes.
  std::string out(text.size() / 4 * 3, '\0');
  const std::size_t whole = text.size() - 4;
  auto value = [&](std::size_t at) { return table[static_cast<unsigned char>(text[at])]; };
  std::size_t put = 0;
  for (std::size_t i = 0; i < whole; i += 4) {
    const int a = value(i), b = value(i + 1), c = value(i + 2), d = value(i + 3);
    if ((a | b | c | d) < 0) return std::nullopt;
    const auto bits = static_cast<unsigned>(a << 18 | b << 12 | c << 6 | d);
    out[put++] = static_cast<char>(bits >> 16);
    out[put++] = static_cast<char>(bits >> 8 & 0xFF);
    out[put++] = static_cast<char>(bits & 0xFF);
  }
  // The last quad: "xx==" gives one byte, "xxx=" two; a letter after a padding sign is refused.
  const int padding = text[whole + 3] != '=' ? 0 : text[whole + 2] == '=' ? 2 : 1;
  int v[4] = {value(whole), value(whole + 1), padding == 2 ? 0 : value(whole + 2), padding > 0 ? 0 : value(whole + 3)};
  if ((v[0] | v[1] | v[2] | v[3]) < 0) return std::nullopt;
  const auto bits = static_cast<unsigned>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
  out[put++] = static_cast<char>(bits >> 16);
  if (padding < 2) out[put++] = static_cast<char>(bits >> 8 & 0xFF);
  if (padding < 1) out[put++] = static_cast<char>(bits & 0xFF);
  out.resize(put);
  return out;
}

std::optional<std::string> base64URLDecoded(std::string_view text) {
  std::string standard(text);
  for (char& c : standard) {
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
  }
  while (standard.size() % 4 != 0) standard += '=';
  return base64Decoded(standard);
}

}  // namespace Tandry
