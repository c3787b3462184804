/*
 * Holds the shared encoder for answers and builds the outcome and message for an operation that
 * was never sent.
 */
#include "Corvane/Backend/RouteOutcome.hpp"

#include "Corvane/Backend/Texts.hpp"

namespace Corvane::Backend {

const Tandro::JSONEncoder& declaredNames() {
  static const Tandro::JSONEncoder encoder = [] {
    Tandro::JSONEncoder made = Tandro::JSONEncoder::tandryDefault();
    made.keys = Tandro::JSONEncoder::Keys::asDeclared;
    made.escapeSlashes = false;
    return made;
  }();
  return encoder;
}

// The text is taken by value, so the coroutine owns it however late the task first runs.
Tandry::Runtime::Task<RouteOutcome> failedOutcome(std::string problem) {
  RouteOutcome outcome;
  outcome.problem = std::move(problem);
  co_return outcome;
}

std::string wrongParameters(std::size_t expected) {
  return std::string(Texts::takesParameters) + std::to_string(expected) + std::string(Texts::pathParameters);
}

}  // namespace Corvane::Backend
