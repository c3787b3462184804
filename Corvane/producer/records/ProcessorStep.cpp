/*
 * Maps processing steps to their stored and shown texts through one table indexed by the
 * enumerator's value; reading searches the same table by way of rawValue.
 */
#include "ProcessorStep.hpp"

#include "RecordTexts.hpp"

namespace Corvane::ProcessorSteps {

namespace {

struct Names {
  std::string_view raw;
  std::string_view shown;
};

// Rows must stay in the enum's order, because lookups go by position: `deess` has the value 4 and
// takes the fifth row.
constexpr std::array<Names, 8> stepNames{{{"clean", RecordTexts::clean},
                                      {"room", RecordTexts::room},
                                      {"breaths", RecordTexts::breaths},
                                      {"tone", RecordTexts::tone},
                                      {"deess", RecordTexts::deess},
                                      {"level", RecordTexts::level},
                                      {"compress", RecordTexts::compress},
                                      {"loudness", RecordTexts::loudness}}};

}  // namespace

// The index is not checked, so the step must be one of the eight enumerators.
std::string_view rawValue(ProcessorStep step) { return stepNames[static_cast<std::size_t>(step)].raw; }

std::optional<ProcessorStep> fromRaw(std::string_view raw) {
  for (const ProcessorStep step : all)
    if (rawValue(step) == raw) return step;
  // A text that matches no row exactly, letter case included, names no step.
  return std::nullopt;
}

std::string_view name(ProcessorStep step) { return stepNames[static_cast<std::size_t>(step)].shown; }

}  // namespace Corvane::ProcessorSteps
