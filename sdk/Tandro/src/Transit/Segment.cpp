/*
 * Turns slash-separated marks into paths below a root and translates names to and from their
 * escaped form, in which "/", "*" and "~" cannot be mistaken for syntax.
 */
#include "Tandro/Transit/Segment.hpp"

namespace Tandro::Transit {
namespace {

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Skipping the inserted text keeps "~" to "~0" from matching its own output forever.
    at += to.size();
  }
  return text;
}

}  // namespace

// "~0" has to be undone last: "~01" then gives the name "~1", where undoing it first would give
// "/".
std::string unescapeSegment(std::string_view text) {
  return replaced(replaced(replaced(std::string(text), "~2", "*"), "~1", "/"), "~0", "~");
}

// The tilde goes first, or it would escape the tildes that the other two replacements add.
std::string escapeSegment(std::string_view name) {
  return replaced(replaced(replaced(std::string(name), "~", "~0"), "/", "~1"), "*", "~2");
}

bool isIndex(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return text == "0" || text[0] != '0';
}

std::optional<std::vector<Segment>> segments(std::string_view mark, std::string_view root) {
  if (mark == root) return std::vector<Segment>{};
  // The slash check refuses a mark such as "/bodyguard" for the root "/body".
  if (mark.size() <= root.size() || !mark.starts_with(root) || mark[root.size()] != '/') return std::nullopt;
  std::string_view rest = mark.substr(root.size() + 1);
  std::vector<Segment> path;
  while (true) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    path.push_back(part == "*" ? Segment::items() : Segment::name(unescapeSegment(part)));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return path;
}

// Searches from the end past array positions, so "/body/items/0" gives "items".
std::optional<std::string> fieldName(std::string_view pointer) {
  std::vector<std::string_view> parts;
  while (true) {
    auto slash = pointer.find('/');
    parts.push_back(pointer.substr(0, slash));
    if (slash == std::string_view::npos) break;
    pointer = pointer.substr(slash + 1);
  }
  for (auto part = parts.rbegin(); part != parts.rend(); ++part)
    if (!isIndex(*part)) return unescapeSegment(*part);
  return std::nullopt;
}

}  // namespace Tandro::Transit
