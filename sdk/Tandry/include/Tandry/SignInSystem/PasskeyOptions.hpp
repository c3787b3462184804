#pragma once

#include "Tandry/Text/JSONValue.hpp"
#include "Tandry/Configuration/TandryConfiguration.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tandry {

// The checked form of the WebAuthn options the auth service answers: what an authenticator needs
// to sign a challenge or to make a new credential. Byte strings are held as raw bytes.
struct PasskeyOptions {
  std::string challenge;
  std::string relyingParty;
  std::optional<std::string> userID;
  std::optional<std::string> userName;
  std::vector<std::string> credentials;
  std::optional<std::string> userVerification;

  // Reads the `publicKey` member of an options record. `op` names the contract operation whose
  // answer is read; `fallbackName` stands in for an account name the options lack; `creating` is
  // true when a new passkey is made. The relying party must be the configured one, or the host of
  // the project's service when none is configured: nothing else on this system binds it.
  static std::expected<PasskeyOptions, TandryError> parse(const JSONValue::Object& publicKey,
                                                          const TandryConfiguration& configuration, std::string_view op,
                                                          const std::optional<std::string>& fallbackName,
                                                          bool creating);

  // Options that cannot be used: status 200, "invalid_answer", "<op>: the passkey options <detail>".
  static TandryError invalid(std::string_view detail, std::string_view op);

  friend bool operator==(const PasskeyOptions&, const PasskeyOptions&) = default;
};

}  // namespace Tandry
