#pragma once

#include "Corvane/Backend/RouteFailure.hpp"
#include "Tandro/JSONDecoder.hpp"
#include "Tandro/JSONEncoder.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <type_traits>

namespace Corvane::Backend {

// What an operation run by name gave (the route catalogue's answer): the answer written with its
// field names as declared (null for a route without an answer body), or the route's error case
// with the module's failure inside `other`, or why nothing was sent.
struct RouteOutcome {
  std::optional<nlohmann::json> answer;
  std::optional<FailureCase> failure;
  std::optional<Tandro::BackendError> error;
  std::string problem;
};

// Field names as declared, slashes bare: how the catalogue reads its input and writes answers.
const Tandro::JSONEncoder& declaredNames();

// A request record from JSON keyed by its field names as declared, or why it does not read.
template <class T>
std::expected<T, std::string> readInput(const nlohmann::json& input) {
  auto value = Tandro::JSONDecoder::plain().value<T>(input);
  if (!value) return std::unexpected(value.error().message);
  return std::move(*value);
}

// An operation's result as an outcome.
template <class T, class E>
Tandry::Runtime::Task<RouteOutcome> outcomeOf(Tandry::Runtime::Task<std::expected<T, E>> running) {
  auto result = co_await std::move(running);
  RouteOutcome outcome;
  if (!result) {
    outcome.failure = result.error().kind();
    if (const auto* other = result.error().other()) outcome.error = *other;
  } else if constexpr (std::is_void_v<T>) {
    outcome.answer = nullptr;
  } else {
    auto written = declaredNames().tree(*result);
    if (written)
      outcome.answer = std::move(*written);
    else
      outcome.problem = written.error().message;
  }
  co_return outcome;
}

// An outcome where nothing was sent: the arguments did not make a request.
Tandry::Runtime::Task<RouteOutcome> failedOutcome(std::string problem);
std::string wrongParameters(std::size_t expected);

}  // namespace Corvane::Backend
