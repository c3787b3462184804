/*
 * Gives the pixel dimensions of a moment's sizes and lists the rules a moment breaks.
 */
#include "VezuveVor/document/Moment.hpp"
#include "VezuveVor/base/RuleTexts.hpp"

namespace VezuveVor {

// Vertical is 1080 by 1920, square 1080 by 1080 and wide 1920 by 1080, taken together with
// height().
int width(Moment::Size size) { return size == Moment::Size::wide ? 1920 : 1080; }

int height(Moment::Size size) { return size == Moment::Size::vertical ? 1920 : 1080; }

// Checks are independent, so one moment can yield several texts; an empty result means none
// failed. A span with start equal to end is a problem, while a missing score is not.
std::vector<std::string> Moment::problems() const {
  std::vector<std::string> problems;
  std::string name = std::string(ruleTexts::moment) + id.value;
  if (start < 0 || !(start < end))
    problems.push_back(name + " " + std::to_string(start) + std::string(ruleTexts::momentSpan) + std::to_string(end));
  if (score && (*score < 0 || *score > 100))
    problems.push_back(name + std::string(ruleTexts::momentScore) + std::to_string(*score));
  // The sizes must be non-empty and strictly ascending in enum order, so a repeated size fails as
  // well.
  bool ascending = !sizes.empty();
  for (std::size_t i = 1; i < sizes.size(); ++i)
    if (!(sizes[i - 1] < sizes[i])) ascending = false;
  if (!ascending) {
    std::string list = "[";
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      if (i > 0) list += ", ";
      list += ruleTexts::sizePrefix;
      list += toString(sizes[i]);
    }
    problems.push_back(name + std::string(ruleTexts::momentSizes) + list + "]");
  }
  return problems;
}

}  // namespace VezuveVor
