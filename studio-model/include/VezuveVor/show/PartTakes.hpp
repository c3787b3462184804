#pragma once
#include <cstdint>
#include <vector>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Take.hpp"

namespace VezuveVor {

struct Episode;

// The takes recorded for a rundown part, in episode order.
std::vector<Take> takesIn(const Episode& episode, const EntityID& part);

// The frames a rundown part's takes cover on the raw time line: the sources of one take,
// recorded side by side, count once.
std::int64_t recordedLength(const Episode& episode, const EntityID& part);

}  // namespace VezuveVor
