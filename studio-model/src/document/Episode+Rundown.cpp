#include <limits>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/base/LanguageCode.hpp"
#include "VezuveVor/base/RuleTexts.hpp"

namespace VezuveVor {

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

  std::int64_t previous = std::numeric_limits<std::int64_t>::min();
  for (const Mark& mark : marks) {
    claim(mark.id);
    if (mark.at < 0) problems.push_back(mark.id.value + std::string(ruleTexts::beforeEpisode));
    if (mark.at < previous) problems.push_back(mark.id.value + std::string(ruleTexts::outOfOrder));
    previous = mark.at;
  }

  if (!language.empty() && !isLanguageCode(language)) problems.push_back(std::string(ruleTexts::language) + language);
  return problems;
}

}  // namespace VezuveVor
