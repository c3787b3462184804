#pragma once

#include "Tandro/BackendError.hpp"
#include "Tandro/TDMethod.hpp"
#include "Tandry/Text/Date.hpp"
#include "Tandry/Call/TandryCall.hpp"

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Tandro {

class TDWireValue;

// How a route's request becomes the core library's call.
namespace RequestAssembly {

// "idmp_", the time in milliseconds as 12 hexadecimal digits, and 20 digits of a fresh UUID.
std::string makeIdempotencyKey();
// The same at a given instant with a given UUID text (tests).
std::string makeIdempotencyKey(Tandry::Date now, std::string_view uuid);

// Every status from 200 through 299, each a raw answer; made once.
const Tandry::TandryCall::Answers& declaredAnswers();

// The core call for a path text: op "METHOD path", auth "userJWT" then none, the declared answers,
// idempotent only for a method other than GET, the query items, the body written by the shared
// encoder as application/json, and an "Idempotency-Key" for every method but GET unless the
// headers hold one in any letter case.
std::expected<Tandry::TandryCall, BackendError> coreCall(TDMethod method, const std::string& path,
                                                         std::vector<Tandry::QueryItem> query,
                                                         const std::optional<TDWireValue>& body,
                                                         std::map<std::string, std::string> headers, bool idempotent);

// The headers with an "Idempotency-Key" added by the rule above.
std::map<std::string, std::string> withIdempotencyKey(TDMethod method, std::map<std::string, std::string> headers);

}  // namespace RequestAssembly
}  // namespace Tandro
