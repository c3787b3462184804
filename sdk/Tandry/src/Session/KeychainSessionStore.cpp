/*
 * Keeps one project's session as a JSON document in a keychain item. Writing goes through encode,
 * which yields nothing when the session cannot be turned into JSON; reading accepts the version 3
 * document and, failing that, an older layout that is rewritten on the spot. A load tells an
 * unreadable item, which is an error, from a missing or unusable one, which is simply no session.
 */
#include "Tandry/Session/KeychainSessionStore.hpp"

#include "Tandry/Secure/SecureItemStatus.hpp"
#include "Tandry/Text/TandryJSON.hpp"
#include "Tandry/Text/Texts.hpp"

namespace Tandry {

namespace {

using nlohmann::json;

std::optional<std::string> stringMember(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

KeychainSessionStore::KeychainSessionStore(KeychainItem item, std::string project)
    : item(std::move(item)), project(std::move(project)) {}

// A session that names no project is written under the store's own, since load turns away a
// document of another project.
std::optional<std::string> KeychainSessionStore::encode(const Session& session) const {
  json document = {{"v", 3},
                   {"project", session.project().value_or(project)},
                   {"accessToken", session.accessToken()},
                   {"refreshToken", session.refreshToken()},
                   {"expiresAt", session.expiresAt().secondsSince1970},
                   {"userId", session.userId()}};
  if (session.user()) {
    auto user = session.user()->json();
    if (!user) return std::nullopt;
    document["user"] = std::move(*user);
  }
  // dump throws on a string that is not valid UTF-8; such a session becomes nullopt, which the
  // callers report as a failure instead of letting the exception out.
  try {
    return document.dump();
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

std::expected<std::optional<Session>, KeychainUnreadable> KeychainSessionStore::load() {
  auto read = item.read();
  // A failed read must not pass for an empty store, or the caller would take the user for signed
  // out.
  if (read.kind == KeychainRead::Kind::failed) return std::unexpected(KeychainUnreadable{read.status});
  if (read.kind == KeychainRead::Kind::missing) return std::nullopt;
  auto parsed = TandryJSON::parse(read.data);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const json& document = *parsed;

  // The current document.
  auto version = document.contains("v") ? TandryJSON::integer<std::int64_t>(document["v"]) : std::nullopt;
  auto storedProject = stringMember(document, "project");
  auto accessToken = stringMember(document, "accessToken");
  auto refreshToken = stringMember(document, "refreshToken");
  auto userId = stringMember(document, "userId");
  auto expiresAt = document.find("expiresAt");
  const bool current = version && storedProject && accessToken && refreshToken && userId &&
                       expiresAt != document.end() && expiresAt->is_number();
  // A document with another version, or lacking a member, is not rejected here but tried as the
  // older layout below, which nests its tokens under "session".
  if (current && *version == 3) {
    if (*storedProject != project) return std::nullopt;
    std::optional<JSONValue> user;
    if (auto found = document.find("user"); found != document.end() && !found->is_null()) {
      auto value = JSONValue::from(*found);
      if (!value) return std::nullopt;
      user = std::move(*value);
    }
    return Session(std::move(*accessToken), std::move(*refreshToken), Date{expiresAt->get<double>()},
                   std::move(*userId), std::move(user), std::move(*storedProject));
  }

  // The older document, upgraded on its first read.
  auto older = document.find("session");
  if (older == document.end() || !older->is_object()) return std::nullopt;
  auto oldAccess = stringMember(*older, "accessToken");
  auto oldRefresh = stringMember(*older, "refreshToken");
  auto oldExpiry =
      older->contains("expiresAt") ? TandryJSON::integer<std::int64_t>((*older)["expiresAt"]) : std::nullopt;
  if (!oldAccess || !oldRefresh || !oldExpiry) return std::nullopt;
  // No user id is read from the older layout, so it comes from the access token; the project is
  // taken to be this store's.
  auto id = Session::userIdFromAccessToken(*oldAccess);
  Session upgraded(std::move(*oldAccess), std::move(*oldRefresh), Date{static_cast<double>(*oldExpiry)}, std::move(id),
                   std::nullopt, project);
  // The write's result is ignored: the session is returned either way, and a later load that still
  // finds the older document upgrades it again.
  if (auto encoded = encode(upgraded)) item.write(*encoded);
  return upgraded;
}

bool KeychainSessionStore::save(const Session& session) {
  auto encoded = encode(session);
  return encoded && item.write(*encoded) == SecureItemStatus::success;
}

// Tells failures apart where save does not: a missing entitlement or no access to the item comes
// back as an error, while other failures, an unencodable session included, are a plain false.
std::expected<bool, TandryError> KeychainSessionStore::store(const Session& session) {
  auto encoded = encode(session);
  if (!encoded) return false;
  auto status = item.write(*encoded);
  if (status == SecureItemStatus::success) return true;
  if (status != SecureItemStatus::missingEntitlement && status != SecureItemStatus::noAccessForItem) return false;
  TandryError error;
  error.op = "auth.session";
  error.code = "keychain_unavailable";
  error.message = std::string(Texts::keyringRefusedSession) + std::to_string(status) + ")";
  if (auto group = item.accessGroup(); group && status == SecureItemStatus::missingEntitlement)
    error.message += std::string(Texts::entitlementsLackGroup) + *group + std::string(Texts::listItUnderGroups);
  return std::unexpected(std::move(error));
}

bool KeychainSessionStore::clear() { return item.remove(); }

}  // namespace Tandry
