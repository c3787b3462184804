#pragma once

#include "Tandry/Call/TandryError.hpp"

#include <exception>

namespace Tandry {

enum class SessionEndReason { expired, revoked, userDeleted, userBanned };

// The reason a refresh or renewal that failed for good ended the session: the body's "reason"
// ("user_deleted", "user_banned"), else expired for "session_expired" and "token_expired", else
// revoked.
SessionEndReason sessionEndReason(const TandryError& error);
// The same for a thrown failure: a TandrySessionEnded gives its reason, a TandryError the rules
// above, anything else revoked.
SessionEndReason sessionEndReason(std::exception_ptr failure);

}  // namespace Tandry
