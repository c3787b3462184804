#include "VezuveVor/show/PartTakes.hpp"

#include "VezuveVor/document/Episode.hpp"

namespace VezuveVor {

std::vector<Take> takesIn(const Episode& episode, const EntityID& part) {
  std::vector<Take> found;
  for (const Take& take : episode.takes)
    if (take.part && *take.part == part) found.push_back(take);
  return found;
}

}  // namespace VezuveVor
