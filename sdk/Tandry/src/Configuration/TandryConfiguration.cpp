/*
 * Validates the parts of a configuration and builds one only when they all pass. The address, key
 * and consent checks each return their first problem as an error; make runs them before it fills
 * the object, while with copies an existing configuration after checking just the new consent.
 * Deriving the app's own keychain group is separate and works on the values already held.
 */
#include "Tandry/Configuration/TandryConfiguration.hpp"
#include "Tandry/Configuration/ConsentKeys.hpp"

#include "Configuration/BackendMachine.hpp"

#include "Text/GraphemeCount.hpp"
#include "Tandry/Text/Texts.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <algorithm>

namespace Tandry {

namespace {

bool isLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// "td_", a run of lower-case letters and digits, "_" and the form's letter, at the key's start.
bool beginsWithKeyForm(std::string_view key, char form) {
  if (!key.starts_with("td_")) return false;
  auto rest = key.substr(3);
  // For "td_ab1_c" the rest is "ab1_c", the run is 3 long and the remainder starts with "_c". An
  // upper-case letter ends the run and so fails the form; what follows the form's letter is not
  // looked at.
  auto run = std::ranges::find_if_not(rest, isLowerOrDigit) - rest.begin();
  if (run == 0) return false;
  return rest.substr(static_cast<std::size_t>(run)).starts_with(std::string{'_', form});
}

// Ten upper-case letters or digits, the shape of an Apple team identifier.
bool isTeamPrefix(std::string_view prefix) {
  return prefix.size() == 10 &&
         std::ranges::all_of(prefix, [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

ConfigurationError addressError(std::string_view label, std::string_view reason, std::string_view url) {
  return ConfigurationError::invalid(std::string(label) + std::string(reason) + std::string(url));
}

}  // namespace

// Accepts a bare origin: https with any host, or http with a local one. A port is allowed, and so
// is a lone "/" as path, while "/a", user info, a query or a fragment gets the originAlone
// message.
std::expected<URL, ConfigurationError> TandryConfiguration::checkAddress(std::string_view url, std::string_view label) {
  auto parsed = boost::urls::parse_uri_reference(url);
  if (!parsed) return std::unexpected(addressError(label, Texts::mustBeHttps, url));
  const boost::urls::url_view& view = *parsed;
  // For an IPv6 literal encoded_host keeps the brackets, "[::1]", and encoded_host_address drops
  // them; without this choice the comparison with "::1" below would never match.
  std::string_view host = view.host_type() == boost::urls::host_type::ipv6
                              ? std::string_view(view.encoded_host_address())
                              : std::string_view(view.encoded_host());
  const bool local = host == "localhost" || host == "127.0.0.1" || host == "::1";
  std::string_view scheme = view.has_scheme() ? std::string_view(view.scheme()) : std::string_view();
  if (!(scheme == "https" || (scheme == "http" && local)) || !view.has_authority() || host.empty())
    return std::unexpected(addressError(label, Texts::mustBeHttps, url));
  std::string_view path = view.encoded_path();
  if (view.has_userinfo() || view.has_query() || view.has_fragment() || !(path.empty() || path == "/"))
    return std::unexpected(addressError(label, Texts::originAlone, url));
  auto checked = URL::parse(url);
  if (!checked) return std::unexpected(addressError(label, Texts::mustBeHttps, url));
  return *checked;
}

std::expected<void, ConfigurationError> TandryConfiguration::checkKey(std::string_view publishableKey) {
  // The "s" form is tested first to get a message of its own, since the test below would refuse it
  // with the general one. Neither message repeats the key.
  if (beginsWithKeyForm(publishableKey, 's'))
    return std::unexpected(ConfigurationError::invalid(std::string(Texts::secretKey)));
  if (!beginsWithKeyForm(publishableKey, 'c'))
    return std::unexpected(ConfigurationError::invalid(std::string(Texts::publishableKey)));
  return {};
}

std::expected<void, ConfigurationError> TandryConfiguration::checkConsent(const ConsentOptions& consent) {
  // Start choices may use whatever isConsentKey allows; the custom list below takes only names
  // with the "custom." prefix.
  for (const auto& [key, _] : consent.start)
    if (!isConsentKey(key))
      return std::unexpected(ConfigurationError::invalid(std::string(Texts::consentStartPrefix) + key +
                                                         std::string(Texts::notConsentKey)));
  for (const auto& entry : consent.customKeys)
    if (!isCustomConsentKey(entry))
      return std::unexpected(ConfigurationError::invalid(std::string(Texts::consentCustomPrefix) + entry +
                                                         std::string(Texts::notCustomKey)));
  if (consent.textVersion) {
    // Counts graphemes, not bytes, so an emoji made of several code points is one character. An
    // absent version is fine, an empty one is not.
    auto characters = graphemeCount(*consent.textVersion);
    if (characters < 1 || characters > 64)
      return std::unexpected(ConfigurationError::invalid(std::string(Texts::textVersionLength)));
  }
  return {};
}

std::expected<TandryConfiguration, ConfigurationError> TandryConfiguration::make(
    std::string_view url, std::string publishableKey, std::optional<std::string> keychainGroup,
    std::vector<Backend> backends, std::optional<std::string> passkeyRelyingParty,
    std::optional<ConsentOptions> consent, AnalyticsOptions analytics, std::optional<std::string> appGroup) {
  auto address = checkAddress(url, Texts::projectLabel);
  if (!address) return std::unexpected(address.error());
  if (auto key = checkKey(publishableKey); !key) return std::unexpected(key.error());
  for (const auto& backend : backends) {
    if (auto machine = checkMachine(backend.machine); !machine) return std::unexpected(machine.error());
    // The backend's URL is turned back into text to apply the origin rules to it. Only the verdict
    // is used: the backends are moved in below as they were given.
    auto checked = checkAddress(backend.url.absoluteString(), std::string(Texts::backendPrefix) + backend.machine);
    if (!checked) return std::unexpected(checked.error());
  }
  if (consent)
    if (auto checked = checkConsent(*consent); !checked) return std::unexpected(checked.error());
  TandryConfiguration configuration;
  configuration.url = std::move(*address);
  configuration.publishableKey = std::move(publishableKey);
  configuration.keychainGroup = std::move(keychainGroup);
  configuration.backends = std::move(backends);
  configuration.passkeyRelyingParty = std::move(passkeyRelyingParty);
  configuration.consent = std::move(consent);
  configuration.analytics = analytics;
  configuration.appGroup = std::move(appGroup);
  return configuration;
}

// An argument of nullopt keeps the current value, so consent, analytics and app group can be
// replaced here but not removed. The configuration itself is left as it was.
std::expected<TandryConfiguration, ConfigurationError> TandryConfiguration::with(
    std::optional<ConsentOptions> newConsent, std::optional<AnalyticsOptions> newAnalytics,
    std::optional<std::string> newAppGroup) const {
  if (newConsent)
    if (auto checked = checkConsent(*newConsent); !checked) return std::unexpected(checked.error());
  TandryConfiguration copy = *this;
  if (newConsent) copy.consent = std::move(newConsent);
  if (newAnalytics) copy.analytics = *newAnalytics;
  if (newAppGroup) copy.appGroup = std::move(newAppGroup);
  return copy;
}

// Gives the group made of the team prefix and the bundle identifier, or nullopt when either cannot
// be had.
std::optional<std::string> TandryConfiguration::ownKeychainGroup(
    std::optional<std::string_view> bundleIdentifier) const {
  if (!keychainGroup || !bundleIdentifier || bundleIdentifier->empty()) return std::nullopt;
  std::string prefix;
  if (appIDPrefix) {
    prefix = *appIDPrefix;
  } else {
    std::string_view group = *keychainGroup;
    // Without a configured prefix, the first non-empty part of the group serves:
    // "AB12CD34EF.shared" and ".AB12CD34EF.shared" both give "AB12CD34EF". A group of dots alone
    // has none.
    auto start = group.find_first_not_of('.');
    if (start == std::string_view::npos) return std::nullopt;
    auto run = group.substr(start);
    prefix = std::string(run.substr(0, run.find('.')));
  }
  // Holds for a configured prefix as well as for one cut from the group.
  if (!isTeamPrefix(prefix)) return std::nullopt;
  auto candidate = prefix + "." + std::string(*bundleIdentifier);
  // The same name would be the configured group over again, not a second one.
  if (candidate == *keychainGroup) return std::nullopt;
  return candidate;
}

}  // namespace Tandry
