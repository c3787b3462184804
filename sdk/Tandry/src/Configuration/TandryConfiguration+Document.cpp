// Reading the project's client document.
#include "Tandry/Configuration/TandryConfiguration.hpp"

#include "Configuration/BackendMachine.hpp"

#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/Texts.hpp"

#include <boost/url/parse.hpp>

#include <cctype>

namespace Tandry {

namespace {

using nlohmann::json;

// The decoder's own failure: where, and what is wrong there.
struct Unreadable {
  std::string reason;
};

// Builds the dotted path used in messages: "app.ios" and "bundle" give "app.ios.bundle", and an
// empty path, the document's root, gives the key alone.
std::string at(std::string_view path, std::string_view key) {
  return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

// Treats an explicit null like an absent key, so optional values may be null and required ones may
// not. The pointer leads into the parsed document and is valid only while that lives.
const json* memberOf(const json& object, std::string_view key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

const json& required(const json& object, std::string_view path, std::string_view key) {
  const json* value = memberOf(object, key);
  if (!value) throw Unreadable{"the key \"" + at(path, key) + "\" is missing"};
  return *value;
}

std::string typed(const json& value, std::string_view path, std::string_view key) {
  if (!value.is_string()) throw Unreadable{"\"" + at(path, key) + "\" is not a string"};
  return value.get<std::string>();
}

std::string requiredString(const json& object, std::string_view path, std::string_view key) {
  return typed(required(object, path, key), path, key);
}

// Only a missing or null key gives nullopt; a present value of another type is still a failure, so
// a mistyped document does not pass as one that left the key out.
std::optional<std::string> optionalString(const json& object, std::string_view path, std::string_view key) {
  const json* value = memberOf(object, key);
  if (!value) return std::nullopt;
  return typed(*value, path, key);
}

const json& requiredObject(const json& object, std::string_view path, std::string_view key) {
  const json& value = required(object, path, key);
  if (!value.is_object()) throw Unreadable{"\"" + at(path, key) + "\" is not an object"};
  return value;
}

const json* optionalObject(const json& object, std::string_view path, std::string_view key) {
  const json* value = memberOf(object, key);
  if (value && !value->is_object()) throw Unreadable{"\"" + at(path, key) + "\" is not an object"};
  return value;
}

struct ApplePart {
  std::string bundle;
  std::optional<std::string> teamID;
  std::optional<std::string> appIDPrefix;
};

// The part as a whole is optional, but once it is there its bundle is required, while both
// identifiers may be left out.
std::optional<ApplePart> applePart(const json& app, std::string_view key) {
  const json* part = optionalObject(app, "app", key);
  if (!part) return std::nullopt;
  auto path = at("app", key);
  return ApplePart{requiredString(*part, path, "bundle"), optionalString(*part, path, "team_id"),
                   optionalString(*part, path, "app_id_prefix")};
}

struct BackendPart {
  std::string machine;
  std::string url;
};

struct ClientDocument {
  std::int64_t schema = 0;
  TandryConfiguration::Environment environment;
  std::optional<std::string> appID;
  std::string platform;
  std::optional<std::string> appSlug;
  std::optional<ApplePart> ios;
  std::optional<ApplePart> macos;
  std::string url;
  std::string publishableKey;
  std::optional<std::string> keychainGroup;
  std::optional<std::string> rpID;
  std::vector<BackendPart> backends;
};

// Looks at shape and types only and throws Unreadable at the first problem, so one message names
// one place. What the values mean is judged afterwards by fromClientDocument.
ClientDocument decode(const json& document) {
  if (!document.is_object()) throw Unreadable{"the document is not a JSON object"};
  ClientDocument decoded;
  const json& schema = required(document, "", "schema");
  auto number = TandryJSON::integer<std::int64_t>(schema);
  if (!number) throw Unreadable{"\"schema\" is not an integer"};
  decoded.schema = *number;

  const json& environment = requiredObject(document, "", "environment");
  decoded.environment.ref = requiredString(environment, "environment", "ref");
  decoded.environment.slug = requiredString(environment, "environment", "slug");
  decoded.environment.name = requiredString(environment, "environment", "name");
  const json& production = required(environment, "environment", "production");
  if (!production.is_boolean()) throw Unreadable{"\"environment.production\" is not a boolean"};
  decoded.environment.production = production.get<bool>();

  const json& app = requiredObject(document, "", "app");
  decoded.appID = optionalString(app, "app", "id");
  decoded.platform = requiredString(app, "app", "platform");
  decoded.appSlug = optionalString(app, "app", "slug");
  decoded.ios = applePart(app, "ios");
  decoded.macos = applePart(app, "macos");

  decoded.url = requiredString(document, "", "url");
  decoded.publishableKey = requiredString(document, "", "publishable_key");
  decoded.keychainGroup = optionalString(document, "", "keychain_group");
  // A missing auth object and one without rp_id both leave rpID empty.
  if (const json* auth = optionalObject(document, "", "auth")) decoded.rpID = optionalString(*auth, "auth", "rp_id");
  if (const json* backends = memberOf(document, "backends")) {
    if (!backends->is_array()) throw Unreadable{"\"backends\" is not an array"};
    for (std::size_t index = 0; index < backends->size(); ++index) {
      const json& backend = (*backends)[index];
      // The index becomes part of the path, so a second backend without a url is reported as
      // "backends[1].url".
      auto path = "backends[" + std::to_string(index) + "]";
      if (!backend.is_object()) throw Unreadable{"\"" + path + "\" is not an object"};
      decoded.backends.push_back({requiredString(backend, path, "machine"), requiredString(backend, path, "url")});
    }
  }
  return decoded;
}

// Empty text is ruled out by hand because the grammar accepts it as a relative reference. Other
// relative references, such as "a/b", pass here and are refused by checkAddress, which demands a
// scheme and a host.
bool isURL(std::string_view text) { return !text.empty() && boost::urls::parse_uri_reference(text).has_value(); }

// Accepts 36 characters in groups of 8, 4, 4, 4 and 12 hex digits of either case; the version and
// variant digits are not looked at.
bool isUUID(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t index = 0; index < text.size(); ++index) {
    bool dash = index == 8 || index == 13 || index == 18 || index == 23;
    // The cast matters: std::isxdigit is undefined for negative values, which a plain char may
    // hold for bytes outside ASCII.
    if (dash ? text[index] != '-' : !std::isxdigit(static_cast<unsigned char>(text[index]))) return false;
  }
  return true;
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

ConfigurationError invalid(std::string message) { return ConfigurationError::invalid(std::move(message)); }

}  // namespace

std::expected<TandryConfiguration, ConfigurationError> TandryConfiguration::fromClientDocument(
    std::string_view document, std::optional<ConsentOptions> consent, AnalyticsOptions analytics,
    std::optional<std::string> appGroup) {
  // Declared outside the try block so that the decoded values outlive it and can be checked and
  // moved from below.
  ClientDocument decoded;
  auto parsed = TandryJSON::parse(document);
  if (!parsed) return std::unexpected(invalid(std::string(Texts::documentUnreadable) + parsed.error().message));
  try {
    // Unreadable travels no further than this function: it is caught here and becomes a returned
    // error, like a text that does not parse at all.
    decoded = decode(*parsed);
  } catch (const Unreadable& failure) {
    return std::unexpected(invalid(std::string(Texts::documentUnreadable) + failure.reason));
  }
  // The schema number is compared only after the whole document was decoded, so a document with
  // schema 2 that also lacks a required key is reported as unreadable, not as an unknown schema.
  if (decoded.schema != 1)
    return std::unexpected(
        invalid(std::string(Texts::schemaPrefix) + std::to_string(decoded.schema) + std::string(Texts::schemaUnknown)));
  if (!isURL(decoded.url))
    return std::unexpected(invalid(std::string(Texts::urlPrefix) + decoded.url + std::string(Texts::notAURL)));
  auto address = checkAddress(decoded.url, Texts::projectLabel);
  if (!address) return std::unexpected(address.error());
  if (auto key = checkKey(decoded.publishableKey); !key) return std::unexpected(key.error());
  if (consent)
    if (auto checked = checkConsent(*consent); !checked) return std::unexpected(checked.error());

  // Filled in step by step from here. A bad backend can still end the function with an error, and
  // then this local is dropped, so the caller never gets a half-filled configuration.
  TandryConfiguration configuration;
  configuration.consent = std::move(consent);
  configuration.analytics = analytics;
  configuration.appGroup = std::move(appGroup);
  configuration.url = std::move(*address);
  configuration.publishableKey = std::move(decoded.publishableKey);
  configuration.keychainGroup = std::move(decoded.keychainGroup);
  configuration.environmentInfo = std::move(decoded.environment);
  for (auto& backend : decoded.backends) {
    // Backends are checked in document order, machine before url, so the first bad one is
    // reported. The machine name goes into the later messages and may be moved from only in the
    // final push_back.
    if (auto machine = checkMachine(backend.machine); !machine) return std::unexpected(machine.error());
    if (!isURL(backend.url))
      return std::unexpected(invalid(std::string(Texts::backendPrefix) + backend.machine +
                                     std::string(Texts::backendURL) + backend.url + std::string(Texts::notAURL)));
    auto checked = checkAddress(backend.url, std::string(Texts::backendPrefix) + backend.machine);
    if (!checked) return std::unexpected(checked.error());
    configuration.backends.push_back({std::move(backend.machine), std::move(*checked)});
  }
  configuration.passkeyRelyingParty = std::move(decoded.rpID);
  // Any platform other than "macos" takes the ios part, and one part does not stand in for the
  // other: "macos" with only an ios part leaves the bundle and prefix unset.
  const auto& apple = decoded.platform == "macos" ? decoded.macos : decoded.ios;
  if (apple) {
    configuration.appBundle = nonEmpty(apple->bundle);
    // The choice comes before the test for emptiness: team_id is used only when app_id_prefix is
    // absent or null, and an empty app_id_prefix leaves the prefix unset.
    configuration.appIDPrefix = nonEmpty(apple->appIDPrefix ? apple->appIDPrefix : apple->teamID);
  }
  // An id that is not a UUID is dropped without an error. One that is gets lower-cased, so the
  // same id written in either case ends up as the same text.
  if (decoded.appID && isUUID(*decoded.appID)) {
    std::string lower = *decoded.appID;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    configuration.appID = std::move(lower);
  }
  configuration.appSlug = nonEmpty(decoded.appSlug);
  return configuration;
}

}  // namespace Tandry
