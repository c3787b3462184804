/*
 * Stands in front of a transport while the app keeps the session itself: a call goes through to
 * the base only if it takes the user token and is not one of the refused operations. Everything
 * else is answered here with the session_kept_by_app error, so the base transport never sees it.
 */
#include "Tandry/Session/KeptSessionGuard.hpp"

#include "Tandry/Session/KeptSessionStore.hpp"

#include <set>
#include <string>

namespace Tandry {

namespace {

bool isRefused(const std::string& op) {
  static const std::set<std::string, std::less<>> refused = {"Logout",
                                                             "DeleteAccount",
                                                             "StepUp",
                                                             "StepUpSMSSend",
                                                             "StepUpWebAuthnBegin",
                                                             "ConvertAnonymousUser",
                                                             "VerifyAnonymousConversion"};
  return refused.contains(op);
}

}  // namespace

KeptSessionGuard::KeptSessionGuard(std::shared_ptr<TandryTransport> base) : base(std::move(base)) {}

Runtime::Task<std::expected<TandryReply, TandryError>> KeptSessionGuard::send(const TandryCall& call) {
  if (!call.takesUserToken() || isRefused(call.op())) return refuseKeptByApp(call.op());
  return base->send(call);
}

}  // namespace Tandry
