/*
 * Signs a user in with Apple or Google through a native client and turns the provider's ID token
 * into a session. signIn cancels a leftover transaction, lets nativeClient pick the app's client,
 * begins a transaction on the server, asks the provider for an ID token with the server's nonce,
 * stores the outcome and hands it to complete. complete sends it, with retries, and ends in a
 * started session, an MFA step or an error. The verifier made in signIn ties the steps together,
 * since both complete and cancel must present it.
 */
#include "Tandry/SignIn/SocialSignIn.hpp"

#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "Tandry/Text/Texts.hpp"

#include <cmath>

namespace Tandry {

namespace {

TandryError failure(std::string_view op, std::string_view code, std::string message, int status = 0) {
  TandryError error;
  error.op = std::string(op);
  error.status = status;
  error.code = std::string(code);
  error.message = std::move(message);
  return error;
}

// Gives the key under which transactions of one server are stored. Slashes at both ends are cut,
// so an address ending in "/v1/" and one ending in "/v1" share their transactions. An empty
// address, or one of slashes alone, gives an empty scope.
std::string scopeOf(const TandryConfiguration& configuration) {
  std::string scope = configuration.url.absoluteString();
  const auto first = scope.find_first_not_of('/');
  if (first == std::string::npos) return {};
  const auto last = scope.find_last_not_of('/');
  return scope.substr(first, last - first + 1);
}

// Whether a completion's failure leaves the transaction for a later sign-in to cancel: no answer,
// a server error, 408 or 429.
bool keepsTransaction(const TandryError& error) {
  // Status 0 is below 400 and 503 is above 499, so both keep the record; 401 lies between them and
  // drops it.
  return error.status < 400 || error.status > 499 || error.status == 408 || error.status == 429;
}

}  // namespace

std::string_view SocialSignIn::providerText(Provider provider) {
  return provider == Provider::apple ? "apple" : "google";
}

std::string_view SocialSignIn::displayWord(Provider provider) {
  return provider == Provider::apple ? "Apple" : "Google";
}

std::string_view SocialSignIn::operationName(Provider provider) {
  return provider == Provider::apple ? "SignInWithApple" : "SignInWithGoogle";
}

bool SocialSignIn::wasCancelled(const TandryError& error) {
  return error.code == "oauth_cancelled" || error.code == "passkey_cancelled";
}

// Rethrows the held exception only to learn its type. A null pointer gives false, and so does an
// exception that is neither Runtime::Cancelled nor a TandryError.
bool SocialSignIn::wasCancelled(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const Runtime::Cancelled&) {
    return true;
  } catch (const TandryError& error) {
    return wasCancelled(error);
  } catch (...) {
  }
  return false;
}

// Best effort: the result of socialCancel and any exception from it are dropped, so the caller
// goes on the same way whether or not the server took the cancel.
Runtime::Task<void> SocialSignIn::cancel(const std::string& id, const std::string& verifier) const {
  auto [done, finished] = Runtime::AsyncStream<bool>::make();
  auto operations = open;
  const AuthAPI::SocialCancelRequest body{verifier};
  // A task of its own: a cancelled sign-in still sends its cancel, and waits for it.
  const auto executor = co_await boost::asio::this_coro::executor;
  // The caller may already be cancelled, as when signIn has caught Runtime::Cancelled. Without the
  // reset, that earlier cancellation could also end the wait below.
  co_await boost::asio::this_coro::reset_cancellation_state();
  // The task works on its own copies of the operations, id and body. Its completion handler
  // finishes the stream after success and after an exception alike, and that is what ends the
  // wait: no value is ever yielded.
  Runtime::spawn(
      executor, [operations, id, body]() -> Runtime::Task<void> { co_await operations.socialCancel(id, body); },
      [finished](std::exception_ptr) { finished.finish(); });
  co_await done.next();
}

Runtime::Task<std::expected<SocialSignIn::Client, TandryError>> SocialSignIn::nativeClient(
    Provider provider, const std::string& variant) const {
  const std::string op(operationName(provider));
  const std::string word(displayWord(provider));
  if (!configuration.appSlug)
    co_return std::unexpected(failure(op, "auth_client_not_configured", word + std::string(Texts::needsSlug)));
  const std::string place = "app " + *configuration.appSlug + ", platform macos, variant " + variant;
  const std::string platform = "macos";
  auto snapshot = co_await open.socialConfig(*configuration.appSlug, platform, variant);
  if (!snapshot) co_return std::unexpected(snapshot.error());
  std::optional<Client> chosen;
  bool browserClient = false;
  // The whole list is read, so the last fitting client wins if there are several. A browser client
  // cannot serve this flow; it is noted only to choose the more helpful of the two errors below.
  for (const auto& item : snapshot->clients) {
    if (const auto* apple = item.asSocialAppleNativeClientPublic(); apple && provider == Provider::apple)
      chosen = *apple;
    else if (const auto* google = item.asSocialGoogleAppleClientPublic(); google && provider == Provider::google)
      chosen = *google;
    else if (const auto* browser = item.asSocialBrowserClientPublic();
             browser && browser->provider.rawValue == providerText(provider))
      browserClient = true;
  }
  if (!chosen) {
    if (browserClient)
      co_return std::unexpected(failure(op, "auth_client_not_configured",
                                        std::string(Texts::onlyBrowserClient) + place + std::string(Texts::addNative)));
    co_return std::unexpected(
        failure(op, "auth_client_not_configured",
                "no native " + word + " client is set up for " + place + std::string(Texts::addInProviders)));
  }
  const auto [key, bundleId] =
      std::visit([](const auto& client) { return std::pair(client.key, client.bundleId); }, *chosen);
  // Runs before a transaction is begun, so a mismatch leaves nothing to cancel on the server. When
  // the system reports no bundle, there is nothing to compare and the client is accepted.
  if (system.bundle && *system.bundle != bundleId)
    co_return std::unexpected(failure(op, "auth_client_mismatch",
                                      "the " + word + " client " + key + " is set up for the bundle " + bundleId +
                                          "; this app runs as " + *system.bundle + ": " + word +
                                          std::string(Texts::wouldRefuse)));
  co_return *chosen;
}

Runtime::Task<std::expected<SignInResult, TandryError>> SocialSignIn::signIn(Provider provider,
                                                                             const std::string& variant) const {
  const std::string op(operationName(provider));
  const std::string providerName(providerText(provider));
  const std::string scope = scopeOf(configuration);

  // Must come before the new transaction: the stored verifier is the one that belongs to the old
  // id, and the one made below could not cancel it.
  if (auto leftover = store->transaction(scope, providerName))
    co_await cancel(leftover->id, leftover->completionVerifier);

  auto client = co_await nativeClient(provider, variant);
  if (!client) co_return std::unexpected(client.error());
  const auto [key, adapter] =
      std::visit([](const auto& chosen) { return std::pair(chosen.key, chosen.adapter); }, *client);

  // Begin sends only the challenge derived from this value. The verifier itself leaves the process
  // later, with the completion or the cancel, and shows that both come from whoever began the
  // transaction.
  const std::string verifier = randomToken(*random);
  AuthAPI::SocialBeginRequest request;
  request.clientKey = key;
  request.completionChallenge = challenge(verifier);
  request.completionChallengeMethod = "S256";
  request.purpose = AuthAPI::SocialBeginRequest::Purpose::signIn;
  auto begun = co_await open.socialBegin(request);
  if (!begun) co_return std::unexpected(begun.error());

  // The answer must repeat what was asked for and bring a nonce and an id. The provider is not
  // contacted before this holds, and the later dereference of providerNonce relies on it.
  const bool asked = begun->clientKey == key && begun->provider.rawValue == providerName &&
                     begun->mode.rawValue == "native" && begun->purpose.rawValue == "sign_in" &&
                     begun->adapter == adapter && begun->providerNonce && !begun->providerNonce->empty() &&
                     !begun->transactionId.empty();
  if (!asked) {
    co_await cancel(begun->transactionId, verifier);
    co_return std::unexpected(failure(op, "invalid_answer",
                                      op + std::string(Texts::notTheTransaction) + begun->clientKey + ", " +
                                          begun->provider.rawValue + ", " + begun->mode.rawValue + ")",
                                      201));
  }

  SocialTransaction::Completion completion;
  std::optional<TandryError> providerFailure;
  // The handler only records the cancellation, because C++ does not allow co_await inside a catch
  // block. The server's transaction is cancelled after the block, on the same path as a provider
  // error.
  try {
    if (provider == Provider::apple) {
      auto credential = co_await system.apple(*begun->providerNonce);
      if (credential)
        completion = {credential->idToken, credential->givenName, credential->familyName};
      else
        providerFailure = credential.error();
    } else {
      // The get cannot throw: for Provider::google, nativeClient only ever chooses this
      // alternative of the variant.
      const auto& google = std::get<AuthAPI::SocialGoogleAppleClientPublic>(*client);
      auto token = co_await googleIdToken(google.iosClientId, google.redirectUri, *begun->providerNonce, op, system,
                                          this->google, *random);
      if (token)
        completion.idToken = *token;
      else
        providerFailure = token.error();
    }
  } catch (const Runtime::Cancelled&) {
    providerFailure = failure(op, "oauth_cancelled", std::string(Texts::signInCancelled));
  }
  if (providerFailure) {
    co_await cancel(begun->transactionId, verifier);
    co_return std::unexpected(*providerFailure);
  }

  // Stored before the first completion is sent, so that the id and verifier outlast a process that
  // ends while waiting for the answer. A failed save is logged and the sign-in still goes on.
  const SocialTransaction kept{begun->transactionId, scope, providerName, clock->wallNow(), verifier, completion};
  if (!store->save(kept))
    SystemLog::write(SystemLog::Level::error, "auth", "the " + providerName + std::string(Texts::answerNotKept));
  co_return co_await complete(kept, op);
}

// Sends the same body on each try and leaves the loop in one of three ways: an answer, an error
// that is not retried, or a cancellation, which saves the record and travels on to the caller.
Runtime::Task<std::expected<SignInResult, TandryError>> SocialSignIn::complete(const SocialTransaction& transaction,
                                                                               const std::string& op) const {
  AuthAPI::SocialNativeCompletion native;
  native.completionVerifier = transaction.completionVerifier;
  native.idToken = transaction.completion.idToken;
  if (transaction.completion.givenName || transaction.completion.familyName)
    native.profile = AuthAPI::SocialNativeProfile{transaction.completion.familyName, transaction.completion.givenName};
  const AuthAPI::SocialCompleteRequestValue body{native};

  std::int64_t attempt = 1;
  bool conflictResent = false;
  for (;;) {
    // A placeholder, because an expected needs some content before the try block. It is never
    // read: the call either replaces it or throws.
    std::expected<AuthAPI::SocialCompleteResultValue, TandryError> answer = std::unexpected(TandryError{});
    try {
      answer = co_await open.socialComplete(transaction.id, body);
    } catch (const Runtime::Cancelled&) {
      store->save(transaction);
      throw;
    }
    if (!answer) {
      const TandryError& error = answer.error();
      // A conflict is sent again at once, without a wait and without counting as an attempt, but
      // only once per call of complete. With retry.attempts at 3, the server can therefore see up
      // to four requests. A second conflict is treated like any other error below.
      if (error.status == 409 && error.code == "auth_transaction_conflict" && !conflictResent) {
        conflictResent = true;
        try {
          answer = co_await open.socialComplete(transaction.id, body);
        } catch (const Runtime::Cancelled&) {
          store->save(transaction);
          throw;
        }
      }
    }
    if (answer) {
      // Any successful answer uses up the transaction, so the record goes before the result is
      // examined. If starting the session fails afterwards, no record is left for a later sign-in
      // to cancel.
      store->remove(transaction.id);
      const auto& result = answer->value;
      if (const auto* signedIn = std::get_if<AuthAPI::SocialSignedIn>(&result)) {
        const TokenPair tokens{signedIn->session.accessToken, signedIn->session.refreshToken,
                               signedIn->session.expiresIn, std::nullopt};
        const std::optional<AuthAPI::User> noUser;
        auto user = co_await start.start(tokens, noUser);
        if (!user) co_return std::unexpected(user.error());
        co_return SignInResult::signedIn(std::move(*user));
      }
      if (const auto* mfa = std::get_if<AuthAPI::SocialMFARequired>(&result)) {
        std::vector<AuthAPI::MFARequiredResponse::FactorsItem> factors;
        for (const std::string& factor : mfa->factors) factors.push_back({factor});
        co_return SignInResult::mfaRequired(mfa->mfaToken, std::move(factors));
      }
      // The remaining kind of result does not belong to a transaction begun with the signIn
      // purpose, so it is reported as an invalid answer.
      co_return std::unexpected(failure(op, "invalid_answer", op + std::string(Texts::linkedAnIdentity), 200));
    }
    const TandryError error = answer.error();
    // attempt counts the tries made so far: with 3 attempts, failures 1 and 2 may wait and go
    // round again, and failure 3 falls through. An empty delay ends the retries early.
    if (attempt < retry.attempts) {
      if (auto wait = RetryPolicy::delay(error, attempt, retry.maxWaitSeconds, *random)) {
        // The wait is in seconds and is cut to whole nanoseconds: 1.5 becomes 1500000000.
        const auto nanoseconds = std::chrono::nanoseconds(static_cast<std::int64_t>(std::floor(*wait * 1e9)));
        co_await clock->sleep(std::chrono::duration_cast<Runtime::Clock::Duration>(nanoseconds));
        ++attempt;
        continue;
      }
    }
    if (keepsTransaction(error))
      store->save(transaction);
    else
      store->remove(transaction.id);
    co_return std::unexpected(error);
  }
}

}  // namespace Tandry
