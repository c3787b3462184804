#include "Tandry/SignInSystem/PasskeyOptions.hpp"

#include "Tandry/Text/Base64.hpp"
#include "Tandry/Text/Texts.hpp"

namespace Tandry {

namespace {

const std::string* nonEmptyString(const JSONValue* value) {
  if (!value) return nullptr;
  const std::string* text = value->stringValue();
  return text && !text->empty() ? text : nullptr;
}

const JSONValue* member(const JSONValue::Object& object, const std::string& key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : &found->second;
}

// The bytes of a base64url text member; absent when it is no string or does not decode.
std::optional<std::string> decodedBytes(const JSONValue* value) {
  if (!value || !value->stringValue()) return std::nullopt;
  return base64URLDecoded(*value->stringValue());
}

void appendCredentials(const JSONValue* list, std::vector<std::string>& credentials) {
  if (!list || !list->arrayValue()) return;
  for (const JSONValue& entry : *list->arrayValue()) {
    if (!entry.objectValue()) continue;
    if (auto id = decodedBytes(entry.member("id"))) credentials.push_back(std::move(*id));
  }
}

}  // namespace

TandryError PasskeyOptions::invalid(std::string_view detail, std::string_view op) {
  TandryError error;
  error.op = std::string(op);
  error.status = 200;
  error.code = "invalid_answer";
  error.message = std::string(op) + std::string(Texts::passkeyOptions) + std::string(detail);
  return error;
}

std::expected<PasskeyOptions, TandryError> PasskeyOptions::parse(const JSONValue::Object& publicKey,
                                                                 const TandryConfiguration& configuration,
                                                                 std::string_view op,
                                                                 const std::optional<std::string>& fallbackName,
                                                                 bool creating) {
  PasskeyOptions options;

  auto challenge = decodedBytes(member(publicKey, "challenge"));
  if (!challenge || challenge->empty()) return std::unexpected(invalid(Texts::noChallenge, op));
  options.challenge = std::move(*challenge);

  if (const std::string* rpId = nonEmptyString(member(publicKey, "rpId"))) options.relyingParty = *rpId;
  if (const JSONValue* rp = member(publicKey, "rp"); rp && rp->objectValue()) {
    if (const std::string* id = nonEmptyString(rp->member("id"))) options.relyingParty = *id;
  }
  if (options.relyingParty.empty()) return std::unexpected(invalid(Texts::noRelyingParty, op));

  const bool configured = configuration.passkeyRelyingParty.has_value();
  const std::string& expected = configured ? *configuration.passkeyRelyingParty : configuration.url.host;
  if (options.relyingParty != expected) {
    TandryError error;
    error.op = std::string(op);
    error.code = "passkey_relying_party_mismatch";
    error.message = std::string(Texts::askedForPasskeyOf) + options.relyingParty +
                    std::string(configured ? Texts::documentNames : Texts::serviceIs) + expected +
                    std::string(Texts::runAppsSync);
    return std::unexpected(std::move(error));
  }

  if (const JSONValue* user = member(publicKey, "user"); user && user->objectValue()) {
    auto id = decodedBytes(user->member("id"));
    if (!id || id->empty()) return std::unexpected(invalid(Texts::userWithNoId, op));
    options.userID = std::move(*id);
    if (const std::string* name = nonEmptyString(user->member("name")))
      options.userName = *name;
    else if (const std::string* display = nonEmptyString(user->member("displayName")))
      options.userName = *display;
    else
      options.userName = fallbackName;
    if (creating && (!options.userName || options.userName->empty()))
      return std::unexpected(invalid(Texts::userWithNoName, op));
  } else if (creating) {
    return std::unexpected(invalid(Texts::noUser, op));
  }

  appendCredentials(member(publicKey, "allowCredentials"), options.credentials);
  appendCredentials(member(publicKey, "excludeCredentials"), options.credentials);

  if (const JSONValue* verification = member(publicKey, "userVerification");
      verification && verification->stringValue())
    options.userVerification = *verification->stringValue();
  if (const JSONValue* selection = member(publicKey, "authenticatorSelection"); selection && selection->objectValue()) {
    if (const JSONValue* inner = selection->member("userVerification"); inner && inner->stringValue())
      options.userVerification = *inner->stringValue();
  }
  return options;
}

}  // namespace Tandry
