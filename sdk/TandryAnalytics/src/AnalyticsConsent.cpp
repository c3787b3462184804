/*
 * Hands out two callbacks that reach the shared consent object through a weak pointer, so they
 * never keep it alive. Once it is gone, state gives nothing and onChange returns a remover that
 * does nothing.
 */
#include "TandryAnalytics/AnalyticsConsent.hpp"

#include "Tandry/Consent/Consent.hpp"

namespace TandryAnalytics {

AnalyticsConsent AnalyticsConsent::of(std::shared_ptr<Tandry::Consent> consent) {
  AnalyticsConsent gate;
  std::weak_ptr<Tandry::Consent> weak = consent;
  gate.state = [weak](const std::string& key) -> std::optional<Tandry::ConsentState> {
    auto held = weak.lock();
    return held ? held->state(key) : std::nullopt;
  };
  gate.onChange = [weak](Listener listener) -> Remover {
    auto held = weak.lock();
    if (!held) return [] {};
    return held->onChange(std::move(listener));
  };
  return gate;
}

}  // namespace TandryAnalytics
