#pragma once

#include "Tandry/SignInSystem/PasskeyAuthenticator.hpp"

namespace Tandry {

// The first FIDO2 security key found through libfido2 (USB HID). Each call runs the device's
// blocking exchange on a thread of its own; a cancelled task cancels the device's wait for a
// touch.
class FidoAuthenticator final : public PasskeyAuthenticator {
 public:
  std::optional<std::string> attachment() const override { return "cross-platform"; }
  Runtime::Task<std::expected<Assertion, int>> getAssertion(const Request& request) override;
  Runtime::Task<std::expected<Registration, int>> makeCredential(const Request& request) override;
};

}  // namespace Tandry
