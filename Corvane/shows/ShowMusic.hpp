#pragma once

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/document/Take.hpp"

#include <optional>
#include <vector>

namespace Corvane::ShowMusic {

// Whether freshly recorded takes open a new part of the plan, so that the show's sting goes
// where that part begins: the first new take, when it has a part that has no takes yet and the
// episode already holds takes of another part. The first part ever recorded gets no sting.
std::optional<VezuveVor::Take> beginsPart(const std::vector<VezuveVor::Take>& takes, const VezuveVor::Episode& episode);

}  // namespace Corvane::ShowMusic
