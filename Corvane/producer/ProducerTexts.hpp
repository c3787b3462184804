#pragma once

namespace Corvane::ProducerTexts {

// The studio tool that sets the research board.
inline constexpr const char* setResearchName = "set_research";
inline constexpr const char* setResearchDescription =
    "Sets the research board, whole, as one undo step: the angle (one sentence the findings support), why (one or "
    "two sentences), how many sources you read in all, the findings, where the sources disagree and the questions "
    "left, answered or open. Write in the language of the person's question. A finding keeps its number when you give "
    "it (from read_research); one without a number is new and gets the next. Each has a title (what it shows, one "
    "line), its outlet, the year it came out if known, a short quote from it, its kind, and its web address or the "
    "number of the person's note it came from. A finding the plan cites can't be left out. In conflicts and questions "
    "cite findings by number in brackets, like [2].";
inline constexpr const char* researchSet = "The research board is set: %1 findings.";
inline constexpr const char* notAnObject = "The arguments must be one JSON object.";
inline constexpr const char* needsAngle = "Give the angle and the findings.";
inline constexpr const char* badFinding = "Finding %1 needs a title and one of the kinds.";
inline constexpr const char* noSuchNote = "Finding %1 names note %2, which the research doesn't have.";
inline constexpr const char* refused = "The research wasn't set: %1";
inline constexpr const char* unchanged = "The research board already holds exactly this.";
inline constexpr const char* noTool = "No tool named %1.";

}  // namespace Corvane::ProducerTexts
