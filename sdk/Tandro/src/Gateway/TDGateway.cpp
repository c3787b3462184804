/*
 * Matches a topic against a pattern by splitting both at colons and comparing them part by part.
 */
#include "Tandro/Gateway/TDGateway.hpp"

namespace Tandro {

namespace {

// Empty parts are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> partsOf(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto colon = text.find(':', start);
    if (colon == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
}

}  // namespace

bool topicFits(std::string_view topic, std::string_view pattern) {
  auto topicParts = partsOf(topic);
  auto patternParts = partsOf(pattern);
  if (topicParts.size() != patternParts.size()) return false;
  for (std::size_t i = 0; i < topicParts.size(); ++i) {
    auto want = patternParts[i];
    // A variable needs a name, so "{}" is compared literally. "room:{id}" fits "room:7" but
    // neither "room:" nor "room:7:x".
    const bool variable = want.size() >= 3 && want.front() == '{' && want.back() == '}';
    if (variable ? topicParts[i].empty() : topicParts[i] != want) return false;
  }
  return true;
}

}  // namespace Tandro
