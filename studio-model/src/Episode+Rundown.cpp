/*
 * Looks up the takes of a rundown part and checks the rundown, marks and language for broken
 * rules. The checks gather problems as texts instead of stopping at the first.
 */
#include <limits>

#include "VezuveVor/Episode.hpp"
#include "VezuveVor/RuleTexts.hpp"

namespace VezuveVor {

std::vector<Take> Episode::takesIn(const EntityID& part) const {
  std::vector<Take> found;
  for (const Take& take : takes)
    if (take.part && *take.part == part) found.push_back(take);
  return found;
}

namespace {

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isLetterOrDigit(char c) { return isLower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

} // namespace

// Walks the subtags between dashes: "en" and "pt-BR" pass, while "EN" fails on case and "en-" on
// its empty last subtag. Empty text fails too.
bool Episode::isLanguageCode(std::string_view text) {
  bool first = true;
  while (true) {
    std::size_t dash = text.find('-');
    std::string_view subtag = text.substr(0, dash);
    if (first) {
      if (subtag.size() < 2 || subtag.size() > 3) return false;
      for (char c : subtag)
        if (!isLower(c)) return false;
    } else {
      if (subtag.size() < 2 || subtag.size() > 8) return false;
      for (char c : subtag)
        if (!isLetterOrDigit(c)) return false;
    }
    first = false;
    if (dash == std::string_view::npos) return true;
    text.remove_prefix(dash + 1);
  }
}

// The caller's ids set is added to, so an identifier already claimed elsewhere in it counts as a
// duplicate here.
std::vector<std::string> Episode::rundownProblems(std::unordered_set<EntityID>& ids) const {
  std::vector<std::string> problems;
  auto claim = [&](const EntityID& id) {
    if (!ids.insert(id).second) problems.push_back(id.value + std::string(ruleTexts::usedTwice));
  };

  std::unordered_set<EntityID> partIds;
  for (const Part& part : rundown.parts) {
    claim(part.id);
    partIds.insert(part.id);
    for (const Point& point : part.points) claim(point.id);
  }

  for (const Take& take : takes)
    if (take.part && !partIds.contains(*take.part))
      problems.push_back(take.id.value + std::string(ruleTexts::inMissingPart));

  // Starting from the lowest value keeps the first mark from being out of order. Each mark is
  // compared with its direct predecessor, and equal positions pass: 5, 3, 4 reports just the 3.
  std::int64_t previous = std::numeric_limits<std::int64_t>::min();
  for (const Mark& mark : marks) {
    claim(mark.id);
    if (mark.at < 0) problems.push_back(mark.id.value + std::string(ruleTexts::beforeEpisode));
    if (mark.at < previous) problems.push_back(mark.id.value + std::string(ruleTexts::outOfOrder));
    previous = mark.at;
  }

  if (!language.empty() && !isLanguageCode(language))
    problems.push_back(std::string(ruleTexts::language) + language);
  return problems;
}

} // namespace VezuveVor
