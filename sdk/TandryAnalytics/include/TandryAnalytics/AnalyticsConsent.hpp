#pragma once

#include "Tandry/Configuration/ConsentState.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Tandry {
class Consent;
}

namespace TandryAnalytics {

// The consent keys analytics asks about; only granted counts.
namespace ConsentKeys {
inline constexpr const char* analytics = "analytics";
inline constexpr const char* performance = "performance";
inline constexpr const char* diagnostics = "diagnostics";
inline constexpr const char* adsMeasurement = "ads_measurement";
}  // namespace ConsentKeys

// What analytics asks of the consent service: a key's state, asked anew at every call, and the
// changes of it. `of` reads the client's service.
struct AnalyticsConsent {
  using Listener = std::function<void(const std::string& key, std::optional<Tandry::ConsentState> state)>;
  using Remover = std::function<void()>;

  std::function<std::optional<Tandry::ConsentState>(const std::string& key)> state;
  // Registers a listener of every changed answer; empty when the service tells no changes.
  std::function<Remover(Listener)> onChange;

  bool granted(const std::string& key) const { return state && state(key) == Tandry::ConsentState::granted; }

  static AnalyticsConsent of(std::shared_ptr<Tandry::Consent> consent);
};

}  // namespace TandryAnalytics
