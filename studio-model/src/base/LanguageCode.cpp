#include "VezuveVor/base/LanguageCode.hpp"

namespace VezuveVor {

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isLetterOrDigit(char c) { return isLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool isLanguageCode(std::string_view text) {
  bool first = true;
  while (true) {
    std::size_t dash = text.find('-');
    std::string_view subtag = text.substr(0, dash);
    if (first) {
      if (subtag.size() < 2 || subtag.size() > 3) return false;
      for (char c : subtag)
        if (!isLower(c)) return false;
    } else {
      if (subtag.size() < 2 || subtag.size() > 8) return false;
      for (char c : subtag)
        if (!isLetterOrDigit(c)) return false;
    }
    first = false;
    if (dash == std::string_view::npos) return true;
    text.remove_prefix(dash + 1);
  }
}

}  // namespace VezuveVor
