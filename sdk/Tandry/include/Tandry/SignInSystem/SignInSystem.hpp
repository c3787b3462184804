#pragma once

#include "Tandry/AuthAPI/PasskeysRecords.hpp"
#include "Tandry/HTTP/HTTPRequest.hpp"
#include "Tandry/HTTP/NetworkFailure.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/SignInSystem/PasskeyOptions.hpp"
#include "Tandry/SignInSystem/AppleCredential.hpp"
#include "Tandry/SignInSystem/ProviderAnswer.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace Tandry {

// The steps of sign-in that only the system can take, as replaceable operations, so the facades
// and their checks run with substitutes in tests. Every operation may be called from any task,
// and several at once.
struct SignInSystem {
  // Makes the sign-in page's address from the redirect URI the browser will come back to, or
  // fails with the caller's own error.
  using PageAddress = std::function<std::expected<URL, TandryError>(const std::string& redirectURI)>;
  // The address the browser came back with, and the redirect URI the page was made with.
  struct BrowserReturn {
    std::string callback;
    std::string redirectURI;
  };

  // The application identifier social clients are compared with.
  std::optional<std::string> bundle;
  std::function<Runtime::Task<std::expected<AppleCredential, TandryError>>(const std::string& nonce)> apple;
  // Opens the provider's page in the browser and answers where it came back to. The page's
  // address is made once the callback is known: on this system a listener on 127.0.0.1 with a
  // port of its own, so the redirect URI the page names is the configured one with that port.
  std::function<Runtime::Task<std::expected<BrowserReturn, TandryError>>(const PageAddress& page,
                                                                         const std::string& redirectURI)>
      browser;
  // One HTTP exchange with a provider; redirects are never followed.
  std::function<Runtime::Task<std::expected<ProviderAnswer, NetworkFailure>>(const HTTPRequest& request)> exchange;
  // Passkeys, every byte string of the answer base64url text.
  std::function<Runtime::Task<std::expected<AuthAPI::WebAuthnAssertionResponse, TandryError>>(
      const PasskeyOptions& options)>
      assertPasskey;
  std::function<Runtime::Task<std::expected<AuthAPI::WebAuthnAttestationResponse, TandryError>>(
      const PasskeyOptions& options)>
      createPasskey;

  // The application identifier social clients must be registered for.
  static constexpr std::string_view applicationIdentifier = "app.corvane.mac";

  // The system's own: the browser through xdg-open and a loopback listener, exchanges over the
  // SDK's HTTP engine, passkeys through libfido2, and no Sign in with Apple
  // ("unavailable"). Made once.
  static const SignInSystem& live();
};

}  // namespace Tandry
