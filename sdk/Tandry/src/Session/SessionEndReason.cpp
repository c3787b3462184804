/*
 * Maps a failure to the reason a session ended. A known reason in the error's body wins over its
 * code, and whatever is not recognised, a null exception included, counts as revoked.
 */
#include "Tandry/Session/SessionEndReason.hpp"

#include "Tandry/Session/TandrySessionEnded.hpp"

namespace Tandry {

SessionEndReason sessionEndReason(const TandryError& error) {
  if (error.body && error.body->kind() == JSONValue::Kind::object) {
    if (auto json = error.body->json(); json && json->contains("reason") && (*json)["reason"].is_string()) {
      auto reason = (*json)["reason"].get<std::string>();
      if (reason == "user_deleted") return SessionEndReason::userDeleted;
      if (reason == "user_banned") return SessionEndReason::userBanned;
    }
  }
  // A reason string not matched above falls through to here: "other" in the body with the code
  // token_expired gives expired.
  if (error.code == "session_expired" || error.code == "token_expired") return SessionEndReason::expired;
  return SessionEndReason::revoked;
}

SessionEndReason sessionEndReason(std::exception_ptr failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const TandrySessionEnded& ended) {
    return ended.reason;
  } catch (const TandryError& error) {
    return sessionEndReason(error);
  } catch (...) {
  }
  return SessionEndReason::revoked;
}

}  // namespace Tandry
