#pragma once

#include "Tandro/BackendError.hpp"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace Corvane::Backend {

// The cases of a route's error: the catch-all, and the server's failure codes a route may declare
// ("conflict", "forbidden", "not_found").
enum class FailureCase { other, conflict, forbidden, notFound };

// The case a module failure becomes on a route that declares those cases: a server failure whose
// code is exactly a declared one gives that case; anything else (another code, a code the route
// does not declare, no server failure at all) is `other`.
FailureCase failureCase(const Tandro::BackendError& error, std::initializer_list<FailureCase> declared);
std::string_view caseName(FailureCase value);

// The shape of every route's error type: `other` keeps the module's failure, the declared cases
// carry nothing. Each route derives its own type from it, so two routes' errors never mix.
template <FailureCase... Declared>
class RouteFailure {
 public:
  explicit RouteFailure(Tandro::BackendError error) : case_(failureCase(error, {Declared...})) {
    if (case_ == FailureCase::other) other_ = std::move(error);
  }

  FailureCase kind() const { return case_; }
  // The module's failure of the case `other`; nullptr for a declared case.
  const Tandro::BackendError* other() const { return other_ ? &*other_ : nullptr; }

 private:
  FailureCase case_;
  std::optional<Tandro::BackendError> other_;
};

}  // namespace Corvane::Backend
