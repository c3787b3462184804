#include <limits>
#include <string_view>
#include <unordered_set>

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/base/LanguageCode.hpp"
#include "VezuveVor/base/RuleTexts.hpp"

namespace VezuveVor {

std::vector<std::string> Episode::rundownProblems(std::unordered_set<EntityID>& ids) const {
  return rundownProblems([&ids](const EntityID& id) { return ids.insert(id).second; });
}

std::vector<std::string> Episode::rundownProblems(const std::function<bool(const EntityID&)>& isNew) const {
  std::vector<std::string> problems;
  auto claim = [&](const EntityID& id) {
    if (!isNew(id)) problems.push_back(id.value + std::string(ruleTexts::usedTwice));
  };

  std::unordered_set<std::string_view> partIds;
  for (const Part& part : rundown.parts) {
    claim(part.id);
    partIds.insert(part.id.value);
    for (const Point& point : part.points) claim(point.id);
  }

  for (const Take& take : takes)
    if (take.part && !partIds.contains(take.part->value))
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
