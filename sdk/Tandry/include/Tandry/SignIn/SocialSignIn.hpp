#pragma once

#include "Tandry/HTTP/RetryPolicy.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/SignIn/SessionStarter.hpp"
#include "Tandry/SignIn/SignInResult.hpp"
#include "Tandry/SignIn/SocialTransactionStore.hpp"
#include "Tandry/SignInSystem/SignInSystem.hpp"
#include "Tandry/Configuration/TandryConfiguration.hpp"

#include <memory>

#include <map>
#include <string>
#include <string_view>

namespace Tandry {

// Sign-in with an outside account (Apple, Google): the provider's ID token checked by the auth
// service inside a social transaction. A leftover transaction of the same project and provider is
// cancelled first; the native client is picked from the project's configuration; the transaction
// is begun for the S256 challenge of a fresh verifier and its answer checked; the provider's token
// is obtained (for Google the authorization code flow with PKCE in the user's browser), kept in the
// store, and the transaction completed, with one resend on a conflict and retries by the policy.
class SocialSignIn {
 public:
  // Google's OAuth 2.0 endpoints; tests put their own in place.
  struct GoogleEndpoints {
    std::string authorization = "https://accounts.google.com/o/oauth2/v2/auth";
    std::string token = "https://oauth2.googleapis.com/token";
  };
  enum class Provider { apple, google };

  // Calls without a user session.
  AuthAPI::Client open{nullptr};
  SessionStarter start;
  TandryConfiguration configuration;
  SignInSystem system;
  std::shared_ptr<SocialTransactionStore> store;
  RetryPolicy retry;
  std::shared_ptr<const Runtime::Clock> clock = Runtime::systemClock();
  std::shared_ptr<Runtime::RandomSource> random = Runtime::systemRandom();
  GoogleEndpoints google;

  // "apple" or "google"; "Apple" or "Google"; "SignInWithApple" or "SignInWithGoogle".
  static std::string_view providerText(Provider provider);
  static std::string_view displayWord(Provider provider);
  static std::string_view operationName(Provider provider);

  // Whether a sign-in's failure means the user gave up: "oauth_cancelled", "passkey_cancelled",
  // or a cancelled task.
  static bool wasCancelled(const TandryError& error);
  static bool wasCancelled(const std::exception_ptr& failure);

  // The road, for the app variant named in the project's social configuration.
  Runtime::Task<std::expected<SignInResult, TandryError>> signIn(Provider provider, const std::string& variant) const;

  // The native client of the provider in the configuration: the Apple native client, or Google's
  // client for Apple platforms (also used here: its client id and redirect URI).
  using Client = std::variant<AuthAPI::SocialAppleNativeClientPublic, AuthAPI::SocialGoogleAppleClientPublic>;
  Runtime::Task<std::expected<Client, TandryError>> nativeClient(Provider provider, const std::string& variant) const;
  // Completes a kept transaction and makes the result.
  Runtime::Task<std::expected<SignInResult, TandryError>> complete(const SocialTransaction& transaction,
                                                                   const std::string& op) const;
  // Cancels a transaction at the service in a task of its own, and waits for it; the outcome is
  // dropped.
  Runtime::Task<void> cancel(const std::string& id, const std::string& verifier) const;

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
