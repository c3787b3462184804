/*
 * Records invalid arguments as an error with status 0; a later failure replaces it.
 */
#include "Tandry/Coding/OperationArguments.hpp"

namespace Tandry::Coding {

void OperationArguments::fail(const std::string& text) {
  failure_ = TandryError{op_, 0, "invalid_arguments", op_ + ": " + text, std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace Tandry::Coding
