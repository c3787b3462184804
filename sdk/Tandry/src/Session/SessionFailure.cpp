/*
 * Holds one of three causes as a single failure: a TandryError, a session change or a thrown
 * exception. The conversions try them in that order and give text, a TandryError or an end reason,
 * so callers need not know which it was.
 */
#include "Tandry/Session/SessionFailure.hpp"

#include "Tandry/Session/TandrySessionEnded.hpp"
#include "Tandry/Text/Texts.hpp"

namespace Tandry {

namespace {

// The keeper's failure as text, and whether it says the session ended.
std::pair<std::string, bool> describeThrown(const std::exception_ptr& thrown) {
  // Rethrowing is how the type inside an exception_ptr is found; a null one throws nothing and
  // ends at the unknown failure text.
  try {
    if (thrown) std::rethrow_exception(thrown);
  } catch (const TandrySessionEnded&) {
    return {std::string(Texts::appSessionEnded), true};
  } catch (const std::exception& failure) {
    return {std::string(Texts::appKeeperFailed) + failure.what(), false};
  } catch (...) {
  }
  return {std::string(Texts::appKeeperFailed) + "unknown failure", false};
}

}  // namespace

// An unreadable keychain becomes a TandryError at once, so it takes the first branch in the
// conversions below.
SessionFailure::SessionFailure(const KeychainUnreadable& unreadable) {
  TandryError error;
  error.op = "auth.session";
  error.code = "keychain_unavailable";
  error.message = unreadable.description();
  cause = std::move(error);
}

std::exception_ptr SessionFailure::thrown() const {
  auto thrown = std::get_if<std::exception_ptr>(&cause);
  return thrown ? *thrown : nullptr;
}

std::string SessionFailure::description() const {
  if (auto error = tandryError()) return error->description();
  if (auto changed = sessionChanged()) return changed->description;
  return describeThrown(thrown()).first;
}

// A TandryError passes through with its own op; the op argument names only the errors made here.
TandryError SessionFailure::asTandryError(std::string_view op) const {
  if (auto error = tandryError()) return *error;
  TandryError made;
  made.op = std::string(op);
  if (auto changed = sessionChanged()) {
    made.code = changed->code;
    made.message = changed->description;
    return made;
  }
  auto [text, ended] = describeThrown(thrown());
  made.code = ended ? "session_ended" : "session_unavailable";
  made.message = std::move(text);
  return made;
}

SessionEndReason SessionFailure::endReason() const {
  if (auto error = tandryError()) return sessionEndReason(*error);
  if (sessionChanged()) return SessionEndReason::revoked;
  return sessionEndReason(thrown());
}

}  // namespace Tandry
