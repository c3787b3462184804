#pragma once
#include <vector>

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/document/Take.hpp"

namespace VezuveVor {

struct Episode;

// The takes recorded for a rundown part, in episode order.
std::vector<Take> takesIn(const Episode& episode, const EntityID& part);

}  // namespace VezuveVor
