#pragma once

#include "Tandry/TandryError.hpp"

namespace Tandry {

enum class SessionEndReason { expired, revoked, userDeleted, userBanned };

// The reason a refresh or renewal that failed for good ended the session: the body's "reason"
// ("user_deleted", "user_banned"), else expired for "session_expired" and "token_expired", else
// revoked.
SessionEndReason sessionEndReason(const TandryError& error);
// Any failure that is not a TandryError ended it as revoked.
inline SessionEndReason sessionEndReasonOfOtherFailure() { return SessionEndReason::revoked; }

}  // namespace Tandry
