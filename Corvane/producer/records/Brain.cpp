/*
 * Turns a brain into its stored text, back again, and into the words shown for it. Stored
 * spellings are literals here, while shown words come from RecordTexts, so wording can change
 * without touching saved records.
 */
#include "Brain.hpp"

#include "RecordTexts.hpp"

namespace Corvane::Brains {

std::string_view rawValue(Brain brain) {
  switch (brain) {
    case Brain::builtIn:
      return "builtIn";
    case Brain::claudeCode:
      return "claudeCode";
    case Brain::codex:
      return "codex";
    case Brain::hosted:
      return "hosted";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return {};
}

std::optional<Brain> fromRaw(std::string_view raw) {
  // Comparing through rawValue keeps one spelling for both directions; a brain missing from `all`
  // could be written but not read back.
  for (const Brain brain : all)
    if (rawValue(brain) == raw) return brain;
  return std::nullopt;
}

std::string_view name(Brain brain) {
  switch (brain) {
    case Brain::builtIn:
      return RecordTexts::builtInName;
    case Brain::claudeCode:
      return RecordTexts::claudeCodeName;
    case Brain::codex:
      return RecordTexts::codexName;
    case Brain::hosted:
      return RecordTexts::hostedName;
  }
  return {};
}

std::string_view name(std::optional<Brain> answering) { return answering ? name(*answering) : RecordTexts::noBrain; }

std::string_view notSetUp() { return RecordTexts::notSetUp; }

std::string_view chooseOne(bool onSettings) { return onSettings ? RecordTexts::chooseBrainHere : RecordTexts::chooseBrain; }

std::string_view needed() { return RecordTexts::needsBrain; }

}  // namespace Corvane::Brains
