/*
 * Flattens the different error types into one ConsoleError of domain, code and text.
 */
#include "Tandry/Console/ConsoleError.hpp"

namespace Tandry {

ConsoleError ConsoleError::of(const std::error_code& error) {
  return {error.category().name(), error.value(), error.message()};
}

ConsoleError ConsoleError::of(const boost::system::error_code& error) {
  return {error.category().name(), error.value(), error.message()};
}

// The failure's own description is preferred; when it is empty, the message of its code stands in.
ConsoleError ConsoleError::of(const NetworkFailure& failure) {
  return {failure.code.category().name(), failure.code.value(),
          failure.description.empty() ? failure.code.message() : failure.description};
}

ConsoleError ConsoleError::of(const TandryError& error) { return {"tandry", error.status, error.description()}; }

}  // namespace Tandry
