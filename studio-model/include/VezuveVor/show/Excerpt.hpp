#pragma once
#include <expected>

#include "VezuveVor/document/EditError.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Take.hpp"

namespace VezuveVor {

// The episode reduced to the raw span [start, end), without the clips pinned to its start and
// end, for the clip renderer; the error of the edit when it breaks a rule.
std::expected<Episode, EditError> excerpt(const Episode& episode, RawRange span);

}  // namespace VezuveVor
