/*
 * Wraps transports in transports: one may add a header to a call, the other picks one of two for
 * it, and both return the inner answer unchanged.
 */
#include "TandryAnalytics/AnalyticsTransports.hpp"

namespace TandryAnalytics {

using namespace Tandry;

Labelled::Labelled(std::shared_ptr<TandryTransport> next, std::function<std::optional<std::string>()> label)
    : next_(std::move(next)), label_(std::move(label)) {}

Runtime::Task<std::expected<TandryReply, TandryError>> Labelled::send(const TandryCall& call) {
  auto label = label_ ? label_() : std::nullopt;
  if (!label) co_return co_await next_->send(call);
  // The caller's call is const, so the header goes on a copy, which the coroutine frame keeps
  // alive until the inner send ends.
  TandryCall labelled = call;
  labelled.headers()[std::string(header)] = *label;
  co_return co_await next_->send(labelled);
}

Either::Either(std::shared_ptr<TandryTransport> personal, std::shared_ptr<TandryTransport> anonymous,
               std::function<bool()> personalNow)
    : personal_(std::move(personal)), anonymous_(std::move(anonymous)), personalNow_(std::move(personalNow)) {}

Runtime::Task<std::expected<TandryReply, TandryError>> Either::send(const TandryCall& call) {
  // Chosen anew on each send; without a function the anonymous transport is used.
  auto& chosen = personalNow_ && personalNow_() ? personal_ : anonymous_;
  co_return co_await chosen->send(call);
}

}  // namespace TandryAnalytics
