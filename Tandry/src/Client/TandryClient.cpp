/*
 * Builds a client as a graph of shared parts and passes session events on to them. The constructor
 * works from the bottom up: stores, proof signer and console, then the auth transport, the session
 * manager that refreshes tokens, and last the user's transports, socket and consent that ask the
 * manager for tokens. Closures copy the members they need, so a member must be set before the
 * closure that copies it is made. The make overloads end in one that checks the key and subscribes
 * to the manager, whose events then reach consent, console and socket through sessionChanged.
 */
#include "Tandry/Client/TandryClient.hpp"

#include "Tandry/AuthAPI/Client.hpp"
#include "Tandry/Client/RefreshOn401.hpp"
#include "Tandry/CommonHeaders.hpp"
#include "Tandry/DPoP.hpp"
#include "Tandry/KeychainAccessible.hpp"
#include "Tandry/RetryingTransport.hpp"
#include "Tandry/Runtime/RandomSource.hpp"
#include "Tandry/Session/KeptSessionGuard.hpp"
#include "Tandry/Session/KeptSessionRefusal.hpp"
#include "Tandry/Session/KeptSessionStore.hpp"
#include "Tandry/Session/KeychainSessionStore.hpp"
#include "Tandry/Session/MemorySessionStore.hpp"
#include "Tandry/Session/TandrySessionEnded.hpp"
#include "Tandry/Texts.hpp"

#include <array>

// Construction and wiring. Modules, hooks, app events and backend addresses are in
// TandryClient+Modules.cpp; session access and uploads in TandryClient+Session.cpp.

namespace Tandry {

namespace {

// The stored session and the device key are filed under this service name; under another name, the
// items already kept would not be looked up.
constexpr std::string_view sdkService = "io.tandry.sdk";

// Gives the address without slashes at either end, so one origin written with and without a final
// slash compares equal. Slashes inside stay: /a/b// has its first other character at 1 and its
// last at 3, which gives a/b. A text that is empty or all slashes gives an empty one.
std::string originText(const URL& url) {
  std::string text = url.absoluteString();
  auto first = text.find_first_not_of('/');
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of('/');
  return text.substr(first, last - first + 1);
}

// One error for both ways a proof can fail, a key that cannot be had and a signature that cannot
// be made. It sets no status, as no server has answered.
TandryError signingFailure(const std::string& why) {
  TandryError error;
  error.op = "dpop";
  error.code = "dpop_key_unavailable";
  error.message = std::string(Texts::deviceKeyCannotSign) + why + std::string(Texts::requestNotSent);
  return error;
}

// A proof of the device's key for one request.
Runtime::Task<std::expected<std::optional<std::string>, TandryError>> signedProof(
    std::shared_ptr<DPoPSigner> signer, std::string method, URL url, std::optional<std::string> accessToken,
    std::optional<std::string> nonce, std::function<Date()> now) {
  // The parameters are taken by value, so they live in the coroutine while it waits here, whatever
  // becomes of the caller's own.
  auto key = co_await signer->key();
  if (!key) co_return std::unexpected(signingFailure(DPoPSigner::describe(key.error())));
  // Each proof gets an id of its own, since a DPoP server may refuse an id it has seen before. A
  // retried request therefore needs a new proof, not a copy of the last.
  auto jti = Runtime::systemRandom()->uuid();
  auto made = DPoP::proof(*key, method, url.absoluteString(), accessToken, nonce, now(), jti);
  if (!made) co_return std::unexpected(signingFailure(made.error()));
  co_return std::optional<std::string>(std::move(*made));
}

}  // namespace

// Tells the session manager whether a failed refresh is a final refusal. A Tandry error counts
// only with status 401 and a listed code: 401 with token_reuse is final, while 503 with
// token_expired or 401 with another code is not, so a passing fault is not taken for the end of
// the session.
bool TandryClient::rejectsRefresh(const SessionFailure& failure) {
  static constexpr std::array<std::string_view, 7> refusals = {
      "invalid_token",          "token_reuse",       "token_expired", "session_revoked", "session_expired",
      "session_device_changed", "invalid_dpop_proof"};
  if (auto error = failure.tandryError()) {
    if (error->status != 401) return false;
    for (auto code : refusals)
      if (error->code == code) return true;
    return false;
  }
  // A failure without a Tandry error may hold an exception, as those of renewThrough do, and
  // rethrowing is how its type is learnt. Only TandrySessionEnded is final. The pointer is tested
  // first because rethrowing a null one is undefined.
  try {
    if (auto thrown = failure.thrown()) std::rethrow_exception(thrown);
  } catch (const TandrySessionEnded&) {
    return true;
  } catch (...) {
  }
  return false;
}

namespace {

// New tokens from the auth service for the refresh token; no fingerprint is sent.
Runtime::Task<std::expected<TokenPair, SessionFailure>> refreshThrough(std::shared_ptr<TandryTransport> open,
                                                                       std::string refreshToken) {
  AuthAPI::Client api(std::move(open));
  AuthAPI::RefreshTokenRequest request{std::nullopt, std::move(refreshToken)};
  auto asking = api.refreshToken(request);
  auto pair = co_await std::move(asking);
  // The error goes on whole, because rejectsRefresh reads its status and code.
  if (!pair) co_return std::unexpected(SessionFailure(pair.error()));
  // The lifetime is given here and the fixed expiry left out; renewThrough does the reverse, with
  // 0 and the keeper's expiresAt.
  co_return TokenPair{pair->accessToken, pair->refreshToken, pair->expiresIn, std::nullopt};
}

// New tokens from the application's keeper.
Runtime::Task<std::expected<TokenPair, SessionFailure>> renewThrough(std::shared_ptr<TandrySessionKeeper> keeper,
                                                                     std::string refreshToken) {
  // Holds what the keeper threw, so that it can be returned as a SessionFailure with its type
  // intact for rejectsRefresh.
  std::exception_ptr failure;
  try {
    auto renewing = keeper->renew(refreshToken);
    auto kept = co_await std::move(renewing);
    co_return TokenPair{kept.accessToken, kept.refreshToken, 0, kept.expiresAt};
  } catch (const Runtime::Cancelled&) {
    // A cancelled renewal says nothing about the session, so it stays an exception and does not
    // become a failure of the session.
    throw;
  } catch (const boost::system::system_error& error) {
    // Asio reports a cancelled operation as operation_aborted; it is turned into Cancelled so that
    // callers meet one form of cancellation.
    if (error.code() == boost::asio::error::operation_aborted) throw Runtime::Cancelled();
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  co_return std::unexpected(SessionFailure(failure));
}

}  // namespace

std::expected<std::shared_ptr<TandryClient>, ConfigurationError> TandryClient::make(
    const TandryConfiguration& configuration, SessionStorage storage, RetryPolicy retry) {
  Wiring wiring;
  wiring.sessionStorage = storage;
  wiring.retry = retry;
  return make(configuration, std::move(wiring));
}

std::expected<std::shared_ptr<TandryClient>, ConfigurationError> TandryClient::make(
    const TandryConfiguration& configuration, SessionStorage storage, RetryPolicy retry,
    HTTPTransport::Observer observer, HTTPTransport::Fetch fetch) {
  Wiring wiring;
  wiring.sessionStorage = storage;
  wiring.retry = retry;
  wiring.observer = std::move(observer);
  wiring.fetch = std::move(fetch);
  return make(configuration, std::move(wiring));
}

std::expected<std::shared_ptr<TandryClient>, ConfigurationError> TandryClient::make(
    const TandryConfiguration& configuration, std::shared_ptr<TandrySessionKeeper> keeper, RetryPolicy retry) {
  Wiring wiring;
  // The keeper form still names the keychain, so the constructor makes the SDK's own keychain
  // store and clears what an earlier run left there.
  wiring.sessionStorage = SessionStorage::keychain;
  wiring.retry = retry;
  wiring.keeper = std::move(keeper);
  return make(configuration, std::move(wiring));
}

std::expected<std::shared_ptr<TandryClient>, ConfigurationError> TandryClient::make(
    const TandryConfiguration& configuration, Wiring wiring) {
  // A configuration's fields can be changed after it was checked: the key is checked again.
  if (auto key = TandryConfiguration::checkKey(configuration.publishableKey); !key) return std::unexpected(key.error());
  // The listener is added here and not in the constructor, because the weak pointer it needs can
  // come only from a shared_ptr that already owns the client.
  std::shared_ptr<TandryClient> client(new TandryClient(configuration, std::move(wiring)));
  // The listener holds the client weakly: the manager lives inside it.
  std::weak_ptr<TandryClient> weak = client;
  client->listenerId_ =
      client->session_->addListener([weak](AuthEvent event, const std::optional<Session>& session, bool local) {
        // The lock keeps the client alive for the length of the call; once the client is gone it
        // gives null and the event is dropped.
        if (auto held = weak.lock()) held->sessionChanged(event, session, local);
      });
  return client;
}

TandryClient::TandryClient(const TandryConfiguration& configuration, Wiring wiring)
    : preferredLanguages_(std::make_shared<Locked<std::optional<std::vector<std::string>>>>()),
      wiring_(std::move(wiring)),
      configuration_(configuration) {
  // Defaults are filled in before anything copies them: the manager, the kept store and both proof
  // closures take this one time source, so expiry and proof times agree.
  if (!wiring_.sessionNow) wiring_.sessionNow = [clock = wiring_.clock] { return clock->wallNow(); };
  if (!wiring_.secureItems) wiring_.secureItems = systemSecureStore();
  const auto& signing = wiring_.signing;
  const std::string accessible(KeychainAccessible::afterFirstUnlockThisDeviceOnly);
  // Reads place_ when it is called, not here, so it may be used only once place_ is set below. It
  // holds locals by reference and must not outlive the constructor.
  auto item = [&](std::string account, std::string service) {
    return KeychainItem(std::move(account), place_, std::move(service), accessible, signing, wiring_.secureItems);
  };

  // The origin, the keychain place and the session store.
  origin_ = originText(configuration_.url);
  place_ = KeychainPlace{configuration_.keychainGroup, configuration_.ownKeychainGroup(std::string_view(signing.app))};
  std::shared_ptr<SessionStore> sdkStore;
  // A store given in the wiring goes before the storage choice; else memory keeps the session in
  // the process, and the keychain store is bound to the origin.
  if (wiring_.sessionStore)
    sdkStore = wiring_.sessionStore;
  else if (wiring_.sessionStorage == SessionStorage::memory)
    sdkStore = std::make_shared<MemorySessionStore>();
  else
    sdkStore = std::make_shared<KeychainSessionStore>(item("session", std::string(sdkService)), origin_);
  if (wiring_.keeper) {
    store_ = std::make_shared<KeptSessionStore>(wiring_.keeper, origin_, wiring_.sessionNow);
    // The app keeps the session from now on: what the SDK kept itself goes.
    sdkStore->clear();
  } else {
    store_ = sdkStore;
  }
  // Modules get a keychain place only where the session's storage is the keychain and no store was
  // given; signInParts hands it on.
  if (wiring_.sessionStorage != SessionStorage::memory && !wiring_.sessionStore) modulePlace_ = place_;

  // The device proof signer, the installation and the shared configuration item.
  signer_ = std::make_shared<DPoPSigner>(item("dpop_key", std::string(sdkService)), wiring_.executor);
  std::shared_ptr<const SecretStore> secrets = wiring_.secrets;
  // The installation's id is filed under a service of its own, apart from the session and the
  // device key.
  if (!secrets) secrets = std::make_shared<KeychainItem>(item("installation-id", "tandry.installation"));
  installation_ = std::make_shared<Installation>(secrets);
  configuration_.storeShared(place_, signing, wiring_.secureItems);

  // The debug console.
  const std::optional<std::string> host =
      configuration_.url.host.empty() ? std::nullopt : std::optional(configuration_.url.host);
  // Has to exist before the first httpTransport call below, which takes the console's exchanges
  // while it builds a transport.
  console_ = std::make_shared<ConsoleRecorder>(consoleFolder(host), host.value_or(""));

  // The closures every HTTP transport of this client shares.
  common_ = [languages = preferredLanguages_] {
    // The list is copied under the lock and the headers are built outside it. The holder is
    // shared, so languages set later show in the next request's headers.
    auto list = languages->withLock([](const auto& kept) { return kept; });
    return commonHeaders(list);
  };
  // Signs without an access token, since sign-in and refresh may have none. The prefix ends in a
  // slash: /auth/token gets a proof, /authors does not.
  authProof_ =
      [signer = signer_, now = wiring_.sessionNow](
          std::string method, URL url,
          std::optional<std::string> nonce) -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
    // Only the auth service's own paths carry a device proof.
    if (!url.path.starts_with("/auth/")) co_return std::nullopt;
    co_return co_await signedProof(signer, method, url, std::nullopt, nonce, now);
  };
  // Binds the proof to the access token sent with the request and tests no path, unlike
  // authProof_.
  resourceProof_ =
      [signer = signer_, now = wiring_.sessionNow](
          std::string method, URL url, std::string accessToken,
          std::optional<std::string> nonce) -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
    co_return co_await signedProof(signer, method, url, std::optional<std::string>(accessToken), nonce, now);
  };

  // The auth transport and the open transport of sign-in.
  authHTTP_ = httpTransport(configuration_.url, Credentials::publishable(configuration_.publishableKey), true,
                            authProof_, nullptr);
  // With a keeper, open_ is not built on the auth transport, and refreshes do not pass through it
  // either: the refresher below asks the keeper.
  if (wiring_.keeper)
    open_ = std::make_shared<KeptSessionRefusal>();
  else
    open_ = retrying(authHTTP_, wiring_.retry);

  // The session manager.
  SessionManager::Refresher refresher;
  // A refresh goes over open_ and not over the user's transport, which asks the manager for a
  // token first and would so wait for the very refresh it carries.
  if (wiring_.keeper)
    refresher = [keeper = wiring_.keeper](std::string token) { return renewThrough(keeper, std::move(token)); };
  else
    refresher = [open = open_](std::string token) { return refreshThrough(open, std::move(token)); };
  auto managerSleep = RetryingTransport::sleepOn(wiring_.clock);
  // Waits run on the client's clock, and a negative one becomes 0: max(0.0, -3) is 0, so a moment
  // already past is acted on at once.
  session_ = SessionManager::make({store_, std::move(refresher), rejectsRefresh, origin_, wiring_.sessionNow,
                                   [managerSleep](double seconds) { return managerSleep(std::max(0.0, seconds)); }, 15,
                                   wiring_.executor});

  // The user's transports.
  userHTTP_ = userTransport(configuration_.url, Credentials::publishable(configuration_.publishableKey, nullptr), true);
  // Retrying is the outer layer, so each attempt passes through the handling of a 401 with a token
  // asked for anew.
  transport_ = retrying(std::make_shared<RefreshOn401>(userHTTP_, session_), wiring_.retry);
  // Telemetry shares the user's HTTP transport and session but is not wrapped in the retry policy.
  telemetry_ = std::make_shared<RefreshOn401>(userHTTP_, session_);
  // Carries the publishable key alone, with no user token and no proof, for requests that must not
  // name the user.
  anonymousHTTP_ = httpTransport(configuration_.url, Credentials::publishable(configuration_.publishableKey), true,
                                 nullptr, nullptr);
  anonymousTelemetry_ = anonymousHTTP_;

  // The realtime socket.
  RealtimeSocket::Settings socket;
  socket.base = configuration_.url;
  socket.publishableKey = configuration_.publishableKey;
  // Asks the manager when the socket wants a token, so no token is fixed at construction; a
  // failure is given the op auth.session.
  socket.accessToken = [session = session_]() -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
    auto fresh = co_await session->freshSession();
    if (!fresh) co_return std::unexpected(fresh.error().asTandryError("auth.session"));
    co_return *fresh;
  };
  // Fits the four-argument proof to the socket's three; the nonce is left empty.
  socket.sessionProof = [proof = resourceProof_](std::string method, URL url, std::string token) {
    return proof(std::move(method), std::move(url), std::move(token), std::nullopt);
  };
  socket.session = wiring_.httpSession;
  socket_ = std::make_shared<RealtimeSocket>(std::move(socket));

  // The consent service: the environment's reference, else the host's first label.
  Consent::Deps deps;
  deps.scope = origin_;
  // The first label of abc.example is abc. A host without a dot is used whole, as find then gives
  // npos and substr runs to the end.
  deps.ref = configuration_.environmentInfo ? configuration_.environmentInfo->ref
                                            : configuration_.url.host.substr(0, configuration_.url.host.find('.'));
  deps.installation = installation_;
  deps.options = configuration_.consent;
  deps.deviceTransport = retrying(anonymousHTTP_, wiring_.retry);
  deps.sessionUser = [session = session_] { return session->userIdNow(); };
  // A session that cannot be had counts as no user, so consent gets no error from here.
  deps.currentUser = [session = session_]() -> Runtime::Task<std::optional<std::string>> {
    auto held = co_await session->currentSession(false);
    if (!held) co_return std::nullopt;
    co_return held->userId();
  };
  consent_ = std::make_shared<Consent>(std::move(deps));

  // The console's owner is whoever the store holds now.
  auto stored = store_->load();
  // Both a failed load and an empty store give no owner. After this the owner changes only on a
  // sign-in.
  console_->setOwner(stored && *stored ? std::optional((*stored)->userId()) : std::nullopt);
}

// Others may share the manager and outlive the client, so the listener is taken off and does not
// stay behind in it.
TandryClient::~TandryClient() { session_->removeListener(listenerId_); }

std::shared_ptr<TandryTransport> TandryClient::retrying(std::shared_ptr<TandryTransport> next,
                                                        RetryPolicy policy) const {
  return std::make_shared<RetryingTransport>(std::move(next), policy, RetryingTransport::sleepOn(wiring_.clock));
}

std::shared_ptr<HTTPTransport> TandryClient::userTransport(const URL& base, Credentials credentials,
                                                           bool solveProofOfWork) const {
  // Credentials that bring their own token source keep it. The closure copies session_, so this
  // may be called only after the manager is made; before that it would copy a null pointer.
  if (!credentials.accessToken) {
    credentials.accessToken =
        [session = session_]() -> Runtime::Task<std::expected<std::optional<std::string>, TandryError>> {
      auto fresh = co_await session->freshSession();
      if (!fresh) co_return std::unexpected(fresh.error().asTandryError("auth.session"));
      co_return *fresh;
    };
  }
  return httpTransport(base, std::move(credentials), solveProofOfWork, nullptr, resourceProof_);
}

std::shared_ptr<HTTPTransport> TandryClient::httpTransport(const URL& base, Credentials credentials,
                                                           bool solveProofOfWork, HTTPTransport::Proof proof,
                                                           HTTPTransport::ResourceProof resourceProof) const {
  // Every HTTP transport of the client shares the common headers, observer, fetch, console and clock.
  auto made = std::make_shared<HTTPTransport>(base, std::move(credentials), solveProofOfWork, std::move(proof), common_,
                                              wiring_.observer, std::move(resourceProof), wiring_.httpSession);
  // These are set after construction but before the transport is handed out, so no request runs
  // without them.
  made->fetch = wiring_.fetch;
  made->exchanges = console_->exchanges();
  made->clock = wiring_.clock;
  return made;
}

TandryClient::SignInParts TandryClient::signInParts() const {
  std::shared_ptr<TandryTransport> api = transport_;
  // With a keeper, sign-in reaches the user's transport only through the guard, as the app owns
  // the session.
  if (wiring_.keeper) api = std::make_shared<KeptSessionGuard>(transport_);
  return SignInParts{api, open_, session_, modulePlace_, wiring_.retry, wiring_.keeper != nullptr};
}

// Gives the console's line for an event, such as signed in as u1; without a session the user is
// left out. A value outside the enum gives an empty text.
std::string sessionEventMessage(AuthEvent event, const std::optional<Session>& session) {
  const std::string as = session ? std::string(Texts::eventAs) + session->userId() : std::string();
  switch (event) {
    case AuthEvent::signedIn:
      return std::string(Texts::eventSignedIn) + as;
    case AuthEvent::tokenRefreshed:
      return std::string(Texts::eventTokenRefreshed) + as;
    case AuthEvent::userUpdated:
      return std::string(Texts::eventUserUpdated) + as;
    case AuthEvent::signedOut:
      return std::string(Texts::eventSignedOut);
    case AuthEvent::sessionExpired:
      return std::string(Texts::eventSessionExpired);
  }
  return {};
}

// Runs on each event of the manager. Consent hears of it first, then the console's owner is set,
// so the line logged for a sign-in is written under the new user. A sign-out leaves the owner as
// it was.
void TandryClient::sessionChanged(AuthEvent event, const std::optional<Session>& session, bool local) {
  consent_->sessionChanged(event, session ? std::optional(session->userId()) : std::nullopt, local);
  if (event == AuthEvent::signedIn) console_->setOwner(session ? std::optional(session->userId()) : std::nullopt);
  if (console_->isRecording()) console_->log("tandry.auth", sessionEventMessage(event, session));
  // The socket's work never holds up the manager: each runs in a task of its own.
  auto socket = socket_;
  // A refreshed token is sent again over the same connection, a changed user needs nothing, and
  // the other events disconnect, because the connection was made for the session before. The
  // copied pointer keeps the socket alive until the task ends.
  if (event == AuthEvent::tokenRefreshed)
    Runtime::spawn(wiring_.executor, [socket]() -> Runtime::Task<void> { co_await socket->resendAccessToken(); });
  else if (event != AuthEvent::userUpdated)
    Runtime::spawn(wiring_.executor, [socket]() -> Runtime::Task<void> { co_await socket->disconnect(); });
}

}  // namespace Tandry
