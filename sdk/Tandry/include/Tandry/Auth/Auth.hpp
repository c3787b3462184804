#pragma once

#include "Tandry/Auth/AuthState.hpp"
#include "Tandry/Auth/Email.hpp"
#include "Tandry/Auth/MFA.hpp"
#include "Tandry/Auth/MagicLink.hpp"
#include "Tandry/Auth/Password.hpp"
#include "Tandry/Auth/Phone.hpp"
#include "Tandry/Auth/Sessions.hpp"
#include "Tandry/Auth/SignOutResult.hpp"
#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/HTTP/RetryPolicy.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Session/SessionManager.hpp"
#include "Tandry/SignIn/Passkeys.hpp"
#include "Tandry/SignIn/SessionStarter.hpp"
#include "Tandry/SignIn/SignInResult.hpp"
#include "Tandry/SignIn/SocialSignIn.hpp"
#include "Tandry/SignIn/SocialTransactionStore.hpp"
#include "Tandry/SignInSystem/SignInSystem.hpp"
#include "Tandry/Configuration/TandryConfiguration.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tandry {

// The sign-in facade: accounts, sign-in and sign-out, the session and its events, and the nested
// facades (multi-factor, magic links, phone codes, password, e-mail, the user's sessions,
// passkeys). It keeps no session of its own: the session manager holds it, and every request goes
// through one of two contract clients, `api` (the signed-in user's token) or `open` (the project's
// key alone, proof-of-work demands solved). Made once by the SDK client; its parts never change,
// so it may be used from any thread.
class Auth : public std::enable_shared_from_this<Auth> {
 public:
  // The application's localizations in the order of the user's preferences.
  using Localizations = std::function<std::vector<std::string>()>;

  struct Parts {
    std::shared_ptr<TandryTransport> api;
    std::shared_ptr<TandryTransport> open;
    std::shared_ptr<SessionManager> session;
    TandryConfiguration configuration;
    SignInSystem system;
    std::shared_ptr<SocialTransactionStore> store;
    RetryPolicy retry;
    bool keptByApp = false;
    // The session the store held when the client was made, and where the sign-in state changes.
    std::optional<Session> stored;
    Runtime::Executor main;
    Localizations localizations;
    // The sign-in state made already (none: one is made of `stored` and `main`).
    std::shared_ptr<AuthState> state;
  };

  // Makes the facade and its sign-in state, which then follows the session manager.
  static std::shared_ptr<Auth> make(Parts parts);
  // Makes the facade only; its state follows the session manager once follow() is called.
  static std::shared_ptr<Auth> unfollowed(Parts parts);
  // Has the sign-in state follow the session manager, with a profile reader that holds this
  // facade weakly. Once.
  void follow();
  Auth(const Auth&) = delete;
  Auth& operator=(const Auth&) = delete;

  // --- The session

  // A new stream of every session event from now on; dropping it stops the listening.
  Runtime::AsyncStream<AuthEvent> changes() const;
  Runtime::Task<std::optional<Session>> currentSession() const;
  Runtime::Task<std::optional<SessionEndReason>> sessionEndReason() const;
  // The signed-in user: the session's record, else fetched once and kept; none when signed out or
  // when it cannot be had. Never fails.
  Runtime::Task<std::optional<AuthAPI::User>> currentUser() const;
  // The profile (GET /auth/me); the kept user takes its creation date, confirmation and guest flag.
  Runtime::Task<std::expected<AuthAPI::MeProfile, TandryError>> getUser() const;
  Runtime::Task<std::expected<Session, TandryError>> refreshSession() const;
  // The stored session may have been changed outside this client: adopt what the store holds.
  Runtime::Task<void> sessionChanged() const;

  // --- The account

  // Runs the sign-out hooks, tells the service and ends the session here, whatever the service
  // answered (or when it could not be reached). With the session kept by the app, only adopts
  // what the store then holds.
  Runtime::Task<SignOutResult> signOut() const;
  Runtime::Task<std::expected<void, TandryError>> deleteAccount(std::optional<std::string> password) const;
  // Adopts tokens obtained elsewhere: the session starts and its user is fetched.
  Runtime::Task<std::expected<AuthAPI::User, TandryError>> setSession(std::string accessToken, std::string refreshToken,
                                                                      std::int64_t expiresIn) const;

  // --- Sign-up and sign-in

  // Starts a session only when the answer carries an access token, a refresh token and a lifetime.
  Runtime::Task<std::expected<AuthAPI::SignupResult, TandryError>> signUp(AuthAPI::SignupRequest request) const;
  // Without a locale, defaultLocale() of the application's localizations.
  Runtime::Task<std::expected<AuthAPI::SignupResult, TandryError>> signUp(std::string email, std::string password,
                                                                          std::optional<std::string> locale) const;
  Runtime::Task<std::expected<AuthAPI::User, TandryError>> signInAnonymously(std::optional<std::string> locale) const;
  Runtime::Task<std::expected<SignInResult, TandryError>> signIn(std::string email, std::string password) const;

  // The locale of the first localization that is not "Base", as a canonical language tag when it
  // is one (at most 35 characters, letters then "-" parts); later ones are no fallback.
  static std::optional<std::string> defaultLocale(const std::vector<std::string>& localizations);
  // Whether a sign-in's failure means the user gave up.
  static bool wasCancelled(const TandryError& error) { return SocialSignIn::wasCancelled(error); }

  // --- Parts

  const AuthAPI::Client& api() const { return api_; }
  const MFA& mfa() const { return mfa_; }
  const MagicLink& magicLink() const { return magicLink_; }
  const Phone& phone() const { return phone_; }
  const Password& password() const { return password_; }
  const Email& email() const { return email_; }
  const Sessions& sessions() const { return sessions_; }
  const Passkeys& passkeys() const { return passkeys_; }
  const SocialSignIn& social() const { return social_; }
  const std::shared_ptr<AuthState>& state() const { return state_; }
  bool keptByApp() const { return keptByApp_; }

 private:
  explicit Auth(Parts& parts);

  AuthAPI::Client api_;
  AuthAPI::Client open_;
  std::shared_ptr<SessionManager> session_;
  TandryConfiguration configuration_;
  Localizations localizations_;
  SessionStarter start_;
  MFA mfa_;
  MagicLink magicLink_;
  Phone phone_;
  Password password_;
  Email email_;
  Sessions sessions_;
  Passkeys passkeys_;
  SocialSignIn social_;
  std::shared_ptr<AuthState> state_;
  bool keptByApp_;
};

}  // namespace Tandry
