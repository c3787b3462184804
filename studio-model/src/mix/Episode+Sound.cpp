/*
 * Lists which sources need studio sound processing and with what amounts, taking each source's
 * strength from the track of its first take.
 */
#include <unordered_set>

#include "VezuveVor/document/Episode.hpp"

namespace VezuveVor {

// A source used on several tracks is paired with the first one in take order.
std::vector<std::pair<EntityID, EntityID>> Episode::voiceSources() const {
  std::vector<std::pair<EntityID, EntityID>> pairs;
  std::unordered_set<EntityID> seen;
  for (const Take& take : takes)
    if (seen.insert(take.source).second) pairs.emplace_back(take.source, take.track);
  return pairs;
}

std::vector<std::pair<Source, StudioSound::Amounts>> Episode::studioSoundWork() const {
  std::vector<std::pair<Source, StudioSound::Amounts>> work;
  if (!sound || !sound->on) return work;
  for (const auto& [sourceId, trackId] : voiceSources()) {
    auto amounts = sound->amounts(trackId);
    // Sources whose amounts are all zero would come out unprocessed, so they make no work.
    if (!amounts || amounts->none()) continue;
    if (const Source* found = source(sourceId)) work.emplace_back(*found, *amounts);
  }
  return work;
}

}  // namespace VezuveVor
