#pragma once

#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/SignInSystem/SignInSystem.hpp"

#include <map>
#include <string>
#include <string_view>

namespace Tandry {

// Sign-in with an outside account (Apple, Google): the provider's ID token checked by the auth
// service inside a social transaction. This part holds the Google step: the authorization code
// flow with PKCE (S256) in the user's browser, and the code exchanged at Google's token endpoint.
class SocialSignIn {
 public:
  // Google's OAuth 2.0 endpoints; tests put their own in place.
  struct GoogleEndpoints {
    std::string authorization = "https://accounts.google.com/o/oauth2/v2/auth";
    std::string token = "https://oauth2.googleapis.com/token";
  };

  // 32 secure random bytes as base64url without padding (43 characters).
  static std::string randomToken(Runtime::RandomSource& random);
  // The S256 challenge of a verifier: base64url of the SHA-256 of its UTF-8 bytes.
  static std::string challenge(std::string_view verifier);

  // The ID token for the Google client (its client id and redirect URI), bound to the nonce.
  static Runtime::Task<std::expected<std::string, TandryError>> googleIdToken(
      const std::string& clientID, const std::string& redirectURI, const std::string& nonce, const std::string& op,
      const SignInSystem& system, const GoogleEndpoints& endpoints, Runtime::RandomSource& random);

  // The query items of the address the browser came back with, by name.
  static std::expected<std::map<std::string, std::string>, TandryError> callbackParameters(std::string_view callback,
                                                                                           std::string_view op);
  // Whether the callback is on the redirect URI: scheme and host without regard to case, then
  // port, user, password and encoded path exactly; the query is not compared.
  static bool sameAddress(std::string_view callback, std::string_view redirectURI);
  static Runtime::Task<std::expected<std::string, TandryError>> exchangeGoogleCode(
      const std::string& code, const std::string& verifier, const std::string& clientID, const std::string& redirectURI,
      const std::string& op, const SignInSystem& system, const GoogleEndpoints& endpoints);
};

}  // namespace Tandry
