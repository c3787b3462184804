#include "Tandry/Consent/ConsentChoices.hpp"

#include "Tandry/Configuration/ConsentKeys.hpp"
#include "Tandry/Text/Texts.hpp"

namespace Tandry {

std::expected<void, TandryError> checkChoiceKeys(const std::map<std::string, ConsentState>& choices) {
  for (const auto& [key, _] : choices)
    if (!isConsentKey(key))
      return std::unexpected(TandryError{.op = "consent.set",
                                         .status = 0,
                                         .code = "invalid_consent_key",
                                         .message = key + std::string(Texts::notConsentKey)});
  return {};
}

}  // namespace Tandry
