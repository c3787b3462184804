/*
 * Answers with a take or nothing, judging only the first fresh take against the episode, which
 * must not hold the fresh takes yet.
 */
#include "ShowMusic.hpp"

#include "VezuveVor/show/PartTakes.hpp"

namespace Corvane::ShowMusic {

std::optional<VezuveVor::Take> beginsPart(const std::vector<VezuveVor::Take>& takes,
                                          const VezuveVor::Episode& episode) {
  if (takes.empty()) return std::nullopt;
  const VezuveVor::Take& candidate = takes.front();
  if (!candidate.part) return std::nullopt;
  if (!VezuveVor::takesIn(episode, *candidate.part).empty()) return std::nullopt;
  // Takes without a part don't count as another part.
  for (const auto& take : episode.takes)
    if (take.part && *take.part != *candidate.part) return candidate;
  return std::nullopt;
}

}  // namespace Corvane::ShowMusic
