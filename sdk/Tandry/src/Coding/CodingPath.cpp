/*
 * Joins segments with dots except before an index: "items", "[2]", "name" give "items[2].name".
 */
#include "Tandry/Coding/CodingPath.hpp"

namespace Tandry::Coding {

std::string CodingPath::text() const {
  std::string text;
  for (const auto& segment : segments_) {
    if (!text.empty() && segment.front() != '[') text += '.';
    text += segment;
  }
  return text;
}

}  // namespace Tandry::Coding
