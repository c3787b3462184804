#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Corvane {

// The processing steps of Studio sound, in their order; stored by the case name.
enum class ProcessorStep { clean, room, breaths, tone, deess, level, compress, loudness };

namespace ProcessorSteps {

inline constexpr std::array<ProcessorStep, 8> all{ProcessorStep::clean, ProcessorStep::room,     ProcessorStep::breaths,
                                                  ProcessorStep::tone,  ProcessorStep::deess,    ProcessorStep::level,
                                                  ProcessorStep::compress, ProcessorStep::loudness};

std::string_view rawValue(ProcessorStep step);
std::optional<ProcessorStep> fromRaw(std::string_view raw);
// "Clean", "Room", ... "De-ess" ... "Loudness".
std::string_view name(ProcessorStep step);

}  // namespace ProcessorSteps

}  // namespace Corvane
