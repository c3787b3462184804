// The essentials of a configuration kept in the secure store for code without a client document.
#include "Tandry/Configuration/TandryConfiguration.hpp"

#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/Secure/KeychainItem.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/Texts.hpp"

namespace Tandry {

namespace {

// Storing and reading both build their item here, so the name, service and accessibility cannot
// drift apart between them.
KeychainItem sharedItem(KeychainPlace place, const MacSigning& signing, std::shared_ptr<SecureItemStore> store) {
  return KeychainItem("configuration", std::move(place), "io.tandry.sdk",
                      std::string(KeychainAccessible::afterFirstUnlockThisDeviceOnly), signing, std::move(store));
}

// All or nothing: text that does not parse, a missing required key or a value of the wrong type
// makes the whole entry count as absent.
std::optional<TandryConfiguration::Shared> decodeShared(std::string_view data) {
  auto parsed = TandryJSON::parse(data);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto& object = *parsed;
  // Two layers of optional: an empty outer one means the object is unacceptable, an empty inner
  // one that an optional key was left out.
  auto text = [&](const char* key, bool required) -> std::optional<std::optional<std::string>> {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
      if (required) return std::nullopt;
      return std::optional<std::string>{};
    }
    if (!found->is_string()) return std::nullopt;
    return std::optional<std::string>{found->get<std::string>()};
  };
  auto url = text("url", true);
  auto key = text("publishableKey", true);
  auto appGroup = text("appGroup", false);
  auto keychainGroup = text("keychainGroup", false);
  if (!url || !key || !appGroup || !keychainGroup) return std::nullopt;
  // Both required texts hold an inner value here, because a missing one already gave an empty
  // outer optional, so the double dereference is defined.
  return TandryConfiguration::Shared{**url, **key, *appGroup, *keychainGroup};
}

// Absent groups are left out, which decodeShared reads back as absent.
std::optional<std::string> encodeShared(const TandryConfiguration::Shared& shared) {
  nlohmann::json object = {{"url", shared.url}, {"publishableKey", shared.publishableKey}};
  if (shared.appGroup) object["appGroup"] = *shared.appGroup;
  if (shared.keychainGroup) object["keychainGroup"] = *shared.keychainGroup;
  auto encoded = TandryJSON::encode(object);
  if (!encoded) return std::nullopt;
  return *encoded;
}

}  // namespace

TandryConfiguration::Shared TandryConfiguration::sharedValue() const {
  return {url.absoluteString(), publishableKey, appGroup, keychainGroup};
}

void TandryConfiguration::storeShared(const KeychainPlace& place, const MacSigning& signing,
                                      std::shared_ptr<SecureItemStore> store) const {
  auto item = sharedItem(place, signing, std::move(store));
  // Without an application identifier there is no group to share through.
  if (!item.accessGroup()) return;
  auto value = sharedValue();
  auto stored = item.read();
  // Skips the write when an equal value is already stored. Decoded values are compared, so key
  // order and spacing do not matter, and an undecodable entry equals nothing and is written over.
  if (stored.kind == KeychainRead::Kind::found && decodeShared(stored.data) == value) return;
  if (auto encoded = encodeShared(value)) item.write(*encoded);
}

std::optional<TandryConfiguration> TandryConfiguration::shared(const MacSigning& signing,
                                                               std::shared_ptr<SecureItemStore> store) {
  auto stored = sharedItem({}, signing, std::move(store)).read();
  if (stored.kind != KeychainRead::Kind::found) return std::nullopt;
  auto value = decodeShared(stored.data);
  if (!value) return std::nullopt;
  // Stored values go through the same checks as fresh ones, so an entry with a bad address or key
  // gives nullopt. Backends, relying party and consent are not part of the stored essentials and
  // start out empty.
  auto made = make(value->url, value->publishableKey, value->keychainGroup, {}, std::nullopt, std::nullopt,
                   AnalyticsOptions::allOn(), value->appGroup);
  if (!made) return std::nullopt;
  return std::move(*made);
}

}  // namespace Tandry
