/*
 * Turns a document error into text, using for each kind just the field that belongs to it.
 */
#include "VezuveVor/base/DocumentError.hpp"

#include <system_error>

#include "VezuveVor/base/RuleTexts.hpp"

namespace VezuveVor {

std::string DocumentError::description() const {
  switch (kind) {
    case Kind::newerFormat:
      return "newer format " + std::to_string(format);
    case Kind::damaged:
      return "damaged: " + text;
    case Kind::io:
      // The number is an errno value, which generic_category puts into words.
      return std::string(ruleTexts::packageFileFailed) + std::generic_category().message(errorNumber);
    case Kind::outside:
      return text + std::string(ruleTexts::outsidePackage);
  }
  return {};
}

}  // namespace VezuveVor
