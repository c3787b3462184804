#pragma once

#include "Tandry/Configuration/AnalyticsOptions.hpp"
#include "Tandry/Configuration/ConfigurationError.hpp"
#include "Tandry/Configuration/ConsentOptions.hpp"
#include "Tandry/Secure/KeychainPlace.hpp"
#include "Tandry/Secure/MacSigning.hpp"
#include "Tandry/Secure/SecureItemStore.hpp"
#include "Tandry/Text/URL.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandry {

// Which backend project the SDK talks to and how the application is set up for it. Every
// address and the key are checked when a configuration is made, so one that exists is usable.
class TandryConfiguration {
 public:
  struct Environment {
    std::string ref;
    std::string slug;
    std::string name;
    bool production = false;
    friend bool operator==(const Environment&, const Environment&) = default;
  };
  struct Backend {
    std::string machine;
    URL url;
    friend bool operator==(const Backend&, const Backend&) = default;
  };
  // The essentials left in the secure store for code without a client document.
  struct Shared {
    std::string url;
    std::string publishableKey;
    std::optional<std::string> appGroup;
    std::optional<std::string> keychainGroup;
    friend bool operator==(const Shared&, const Shared&) = default;
  };

  // From fields: the project's address and key, then each backend's address, then the consent
  // options are checked.
  static std::expected<TandryConfiguration, ConfigurationError> make(
      std::string_view url, std::string publishableKey, std::optional<std::string> keychainGroup = std::nullopt,
      std::vector<Backend> backends = {}, std::optional<std::string> passkeyRelyingParty = std::nullopt,
      std::optional<ConsentOptions> consent = std::nullopt, AnalyticsOptions analytics = AnalyticsOptions::allOn(),
      std::optional<std::string> appGroup = std::nullopt);
  // From the project's client document (UTF-8 JSON).
  static std::expected<TandryConfiguration, ConfigurationError> fromClientDocument(
      std::string_view document, std::optional<ConsentOptions> consent = std::nullopt,
      AnalyticsOptions analytics = AnalyticsOptions::allOn(), std::optional<std::string> appGroup = std::nullopt);

  // A copy with each given value in place of its field; new consent options are checked first.
  std::expected<TandryConfiguration, ConfigurationError> with(std::optional<ConsentOptions> consent,
                                                              std::optional<AnalyticsOptions> analytics,
                                                              std::optional<std::string> appGroup) const;

  // The application's own group: the team prefix, ".", and the bundle identifier; absent when
  // it cannot be derived or equals keychainGroup.
  std::optional<std::string> ownKeychainGroup(std::optional<std::string_view> bundleIdentifier) const;

  // An origin alone, https (http only for this machine); the URL, or why not under the label.
  static std::expected<URL, ConfigurationError> checkAddress(std::string_view url, std::string_view label);
  static std::expected<void, ConfigurationError> checkKey(std::string_view publishableKey);
  static std::expected<void, ConfigurationError> checkConsent(const ConsentOptions& consent);

  // Leaves the essentials in the secure store when they changed. Silent: nothing is written
  // for a process without an application identifier, and failures are dropped.
  void storeShared(const KeychainPlace& place, const MacSigning& signing = MacSigning::process(),
                   std::shared_ptr<SecureItemStore> store = systemSecureStore()) const;
  // A configuration from the stored essentials, or nothing when there are none usable.
  static std::optional<TandryConfiguration> shared(const MacSigning& signing = MacSigning::process(),
                                                   std::shared_ptr<SecureItemStore> store = systemSecureStore());
  Shared sharedValue() const;

  URL url;
  std::string publishableKey;
  std::optional<std::string> keychainGroup;
  std::optional<Environment> environmentInfo;
  std::vector<Backend> backends;
  std::optional<std::string> passkeyRelyingParty;
  std::optional<std::string> appBundle;
  std::optional<std::string> appID;
  std::optional<std::string> appIDPrefix;
  std::optional<std::string> appSlug;
  std::optional<ConsentOptions> consent;
  AnalyticsOptions analytics = AnalyticsOptions::allOn();
  std::optional<std::string> appGroup;

  friend bool operator==(const TandryConfiguration&, const TandryConfiguration&) = default;
};

}  // namespace Tandry
