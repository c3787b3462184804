/*
 * Converts names between camel case and snake case, for ASCII letters only. The way back is not
 * exact: "userID" becomes "user_id", which becomes "userId".
 */
#include "Tandro/KeyConversion.hpp"

#include <vector>

namespace Tandro::KeyConversion {
namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
char lower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string toSnakeCase(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i > 0 && isUpper(c)) {
      // An underscore goes before a capital that follows a non-capital, or that ends a run of
      // capitals and starts a word: "URLValue" gives "url_value".
      const bool afterSmall = !isUpper(name[i - 1]);
      const bool endsCapitals = isUpper(name[i - 1]) && i + 1 < name.size() && isLower(name[i + 1]);
      if (afterSmall || endsCapitals) out.push_back('_');
    }
    out.push_back(lower(c));
  }
  return out;
}

std::string fromSnakeCase(std::string_view key) {
  std::size_t first = 0;
  while (first < key.size() && key[first] == '_') ++first;
  // A key of underscores alone has no words and is returned as it is.
  if (first == key.size()) return std::string(key);
  std::size_t last = key.size();
  while (last > first && key[last - 1] == '_') --last;
  std::vector<std::string_view> parts;
  std::size_t at = first;
  while (at < last) {
    std::size_t next = key.find('_', at);
    if (next == std::string_view::npos || next > last) next = last;
    if (next > at) parts.push_back(key.substr(at, next - at));
    at = next + 1;
  }
  // A single word is returned untouched, so its capitals survive.
  if (parts.size() <= 1) return std::string(key);
  // Outer underscores are kept and repeated inner ones collapse: "_user__id_" gives "_userId_".
  std::string out(key.substr(0, first));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (std::size_t j = 0; j < parts[i].size(); ++j) {
      char c = parts[i][j];
      out.push_back(i > 0 && j == 0 ? upper(c) : lower(c));
    }
  }
  out += key.substr(last);
  return out;
}

}  // namespace Tandro::KeyConversion
