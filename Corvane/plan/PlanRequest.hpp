#pragma once

#include "Rehearsal.hpp"

#include "VezuveVor/document/Rundown.hpp"

#include <cstdint>
#include <string>

// The coach's instruction to the Producer after a rehearsal: what was heard, how long it ran, its
// pace and crutch word against the part's script, and how to answer. Fixed English sentences.
namespace Corvane::PlanRequest {

// `number` is the part's place in the plan from 1; `planned` the script's reading time in frames.
std::string rehearsal(const VezuveVor::Part& part, std::int64_t number, const Rehearsal::Heard& heard,
                      std::int64_t planned);

}  // namespace Corvane::PlanRequest
