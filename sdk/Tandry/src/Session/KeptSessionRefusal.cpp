/*
 * Answers every call with the session_kept_by_app error, naming the operation that was asked for.
 */
#include "Tandry/Session/KeptSessionRefusal.hpp"

#include "Tandry/Session/KeptSessionStore.hpp"

namespace Tandry {

Runtime::Task<std::expected<TandryReply, TandryError>> KeptSessionRefusal::send(const TandryCall& call) {
  return refuseKeptByApp(call.op());
}

}  // namespace Tandry
