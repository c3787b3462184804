/*
 * Maps a server's error code to the cases a route declares, and gives each case its name.
 */
#include "Corvane/Backend/RouteFailure.hpp"

#include <algorithm>

namespace Corvane::Backend {

FailureCase failureCase(const Tandro::BackendError& error, std::initializer_list<FailureCase> declared) {
  const auto failure = error.failure();
  // An error that carries no server failure has no code to compare.
  if (!failure) return FailureCase::other;
  // Exact codes only: "Not_Found" or "notfound" are other codes.
  FailureCase found = FailureCase::other;
  if (failure->code == "conflict")
    found = FailureCase::conflict;
  else if (failure->code == "forbidden")
    found = FailureCase::forbidden;
  else if (failure->code == "not_found")
    found = FailureCase::notFound;
  // A known code still needs declaring: "conflict" on a route that declares only notFound gives
  // other.
  return std::find(declared.begin(), declared.end(), found) != declared.end() ? found : FailureCase::other;
}

std::string_view caseName(FailureCase value) {
  switch (value) {
    case FailureCase::other:
      return "other";
    case FailureCase::conflict:
      return "conflict";
    case FailureCase::forbidden:
      return "forbidden";
    case FailureCase::notFound:
      return "notFound";
  }
  // Reached only by a value that is none of the enumerators.
  return "other";
}

}  // namespace Corvane::Backend
