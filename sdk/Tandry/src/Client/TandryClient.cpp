/*
 * Builds a client by stacking transports and services, then connects session events to them. A
 * signed-in user's request passes from a retry layer through a refresh-on-401 layer to an HTTP
 * transport that takes its token from the session manager; refreshes go through a separate open
 * transport or the application's keeper. The constructor does most of the wiring, and make then
 * adds the steps that need a shared client. The session listener passes changes on to consent, the
 * console and the realtime socket, and the destructor ends the watches and that listener before it
 * stops consent.
 */
#include "Tandry/Client/TandryClient.hpp"

#include "Tandry/Auth/Auth.hpp"

#include "Tandry/Client/ConsentFollow.hpp"
#include "Tandry/Client/RefreshOn401.hpp"
#include "Tandry/Console/ConsoleFolder.hpp"
#include "Tandry/Console/ConsoleLog.hpp"
#include "Tandry/Call/CommonHeaders.hpp"
#include "Tandry/Secure/KeychainAccessible.hpp"
#include "Tandry/HTTP/RetryingTransport.hpp"
#include "Tandry/Session/KeptSessionGuard.hpp"
#include "Tandry/Session/KeptSessionRefusal.hpp"
#include "Tandry/Session/KeptSessionStore.hpp"
#include "Tandry/Session/KeychainSessionStore.hpp"
#include "Tandry/Session/MemorySessionStore.hpp"
#include "Tandry/Session/TandrySessionEnded.hpp"
#include "Tandry/SignIn/KeychainSocialTransactions.hpp"
#include "Tandry/SignIn/MemorySocialTransactions.hpp"
#include "Tandry/SignInSystem/SignInSystem.hpp"
#include "Tandry/Text/Texts.hpp"

#include "ClientParts.hpp"

// Construction and wiring. Modules, hooks, app events and backend addresses are in
// TandryClient+Modules.cpp; session access and uploads in TandryClient+Session.cpp.

namespace Tandry {

// Returns a function that follows one topic and reports version numbers to seen. It holds the
// socket weakly, so consent, which keeps this function, does not keep the socket alive.
Consent::Follow consentFollowOver(std::shared_ptr<RealtimeSocket> socket) {
  std::weak_ptr<RealtimeSocket> weak = socket;
  return [weak](std::string topic, std::function<void(std::optional<long long>)> seen) -> Runtime::Task<ConsentWatch::Leave> {
    auto held = weak.lock();
    // With the socket gone there is nothing to follow, so the caller gets a leave function that
    // does nothing rather than an error.
    if (!held) co_return ConsentWatch::Leave([]() -> Runtime::Task<void> { co_return; });
    auto version = [](const RealtimeSocket::Payload& payload) -> std::optional<long long> {
      auto found = payload.find("version");
      if (found == payload.end()) return std::nullopt;
      const double* number = found->second.numberValue();
      // The range test comes first because casting a double outside the range of long long is
      // undefined; written as a negation it also turns NaN away. The cast and back then drops
      // fractions: 7.0 gives 7, 7.5 gives no version.
      if (!number || !(*number >= -9.0e18 && *number <= 9.0e18) || *number != static_cast<double>(static_cast<long long>(*number)))
        return std::nullopt;
      return static_cast<long long>(*number);
    };
    auto channel = held->channel(topic);
    // A change is reported even when its payload has no usable version, as nullopt, so seen must
    // accept that. The state listener below stays silent in the same case.
    RealtimeSocket::Listener changed = [seen, version](const RealtimeSocket::Payload& payload) { seen(version(payload)); };
    RealtimeSocket::Listener state = [seen, version](const RealtimeSocket::Payload& payload) {
      if (auto told = version(payload)) seen(told);
    };
    std::string changedName = "changed", snapshotName = "state_snapshot", diffName = "state_diff";
    // The three listeners are in place before the channel is wanted, so the first snapshot after
    // joining finds its listener.
    auto first = co_await channel.onBroadcast(std::move(changedName), changed);
    auto second = co_await channel.on(std::move(snapshotName), state);
    auto third = co_await channel.on(std::move(diffName), state);
    co_await channel.want();
    // Leaving removes the listeners first and the channel last, so seen is no longer registered
    // when the channel is left.
    co_return ConsentWatch::Leave([channel, first, second, third]() -> Runtime::Task<void> {
      co_await first();
      co_await second();
      co_await third();
      co_await channel.leave();
    });
  };
}

namespace {

constexpr std::string_view sdkService = "io.tandry.sdk";

// New tokens from the application's keeper.
Runtime::Task<std::expected<TokenPair, SessionFailure>> renewThrough(std::shared_ptr<TandrySessionKeeper> keeper,
                                                                     std::string refreshToken) {
  // The failure is kept here and returned after the handlers, so that an exception from the keeper
  // reaches the session manager as a value that rejectsRefresh can examine.
  std::exception_ptr failure;
  try {
    auto renewing = keeper->renew(refreshToken);
    auto kept = co_await std::move(renewing);
    co_return TokenPair{kept.accessToken, kept.refreshToken, 0, kept.expiresAt};
  } catch (const Runtime::Cancelled&) {
    // Cancellation is passed on as an exception and never becomes a SessionFailure, since it says
    // nothing about the refresh token.
    throw;
  } catch (const boost::system::system_error& error) {
    // Asio reports a cancelled operation as operation_aborted; it is turned into the runtime's own
    // cancellation so that callers see one form of it.
    if (error.code() == boost::asio::error::operation_aborted) throw Runtime::Cancelled();
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
  }
  co_return std::unexpected(SessionFailure(failure));
}

}  // namespace

// Tells a refused refresh token from a refresh that merely failed. A TandryError is judged by its
// content; of the thrown exceptions only TandrySessionEnded counts as a refusal, and anything
// else, such as a lost connection in the keeper, gives false.
bool TandryClient::rejectsRefresh(const SessionFailure& failure) {
  if (auto error = failure.tandryError()) return ClientParts::refusesRefreshToken(*error);
  try {
    // Rethrowing is the way to learn the type of a stored exception. Without one nothing is thrown
    // and the result is false.
    if (auto thrown = failure.thrown()) std::rethrow_exception(thrown);
  } catch (const TandrySessionEnded&) {
    return true;
  } catch (...) {
  }
  return false;
}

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
  // Keychain storage is chosen even though the keeper holds the session: the constructor then
  // clears the session the SDK kept in the keychain, and modules still get a keychain place for
  // their own items.
  wiring.sessionStorage = SessionStorage::keychain;
  wiring.retry = retry;
  wiring.keeper = std::move(keeper);
  return make(configuration, std::move(wiring));
}

std::expected<std::shared_ptr<TandryClient>, ConfigurationError> TandryClient::make(
    const TandryConfiguration& configuration, Wiring wiring) {
  // A configuration's fields can be changed after it was checked: the key is checked again.
  if (auto key = TandryConfiguration::checkKey(configuration.publishableKey); !key) return std::unexpected(key.error());
  std::shared_ptr<TandryClient> client(new TandryClient(configuration, std::move(wiring)));
  // The last steps need the client as it is shared.
  client->debug_->setClient(client);
  client->built(Step::debugOwner);
  // The console needs an owner before any session event arrives, so it comes from the store. A
  // failed load and an empty store both leave it without one.
  auto stored = client->store_->load();
  client->console_->setOwner(stored && *stored ? std::optional((*stored)->userId()) : std::nullopt);
  client->built(Step::consoleOwner);
  // The listener holds the client weakly: the manager lives inside it.
  std::weak_ptr<TandryClient> weak = client;
  // The id is kept because the destructor needs it to remove the listener from the manager, which
  // other holders may keep alive longer than the client.
  client->listenerId_ =
      client->session_->addListener([weak](AuthEvent event, const std::optional<Session>& session, bool local) {
        if (auto held = weak.lock()) held->sessionChanged(event, session, local);
      });
  client->built(Step::sessionListener);
  return client;
}

// Members are assigned in the order they depend on each other, and several closures copy a shared
// pointer at the moment they are made. Moving a step up can therefore capture a null pointer:
// session_ must precede the user transport, socket_ must precede consent, and initialSession_ must
// precede makeAuth.
TandryClient::TandryClient(const TandryConfiguration& configuration, Wiring wiring)
    : wiring_(std::move(wiring)), configuration_(configuration) {
  built(Step::registries);
  // The default captures the clock itself and not the wiring, so the closure stays valid wherever
  // it is copied.
  if (!wiring_.sessionNow) wiring_.sessionNow = [clock = wiring_.clock] { return clock->wallNow(); };
  if (!wiring_.secureItems) wiring_.secureItems = systemSecureStore();
  built(Step::wiringKept);
  const auto& signing = wiring_.signing;
  const std::string accessible(KeychainAccessible::afterFirstUnlockThisDeviceOnly);
  // Reads place_ when it is called, not when it is defined, so it must not be used until place_
  // has been assigned below.
  auto item = [&](std::string account, std::string service) {
    return KeychainItem(std::move(account), place_, std::move(service), accessible, signing, wiring_.secureItems);
  };

  origin_ = ClientParts::originText(configuration_.url);
  place_ = KeychainPlace{configuration_.keychainGroup, configuration_.ownKeychainGroup(std::string_view(signing.app))};
  built(Step::keychainPlace);

  std::shared_ptr<SessionStore> sdkStore;
  // A store from the wiring wins over the storage setting; only without one does the setting
  // choose between memory and keychain.
  if (wiring_.sessionStore)
    sdkStore = wiring_.sessionStore;
  else if (wiring_.sessionStorage == SessionStorage::memory)
    sdkStore = std::make_shared<MemorySessionStore>();
  else
    sdkStore = std::make_shared<KeychainSessionStore>(item("session", std::string(sdkService)), origin_);
  // With a keeper, the store chosen above serves only to be cleared, and the session manager works
  // on the keeper's store instead.
  if (wiring_.keeper) {
    store_ = std::make_shared<KeptSessionStore>(wiring_.keeper, origin_, wiring_.sessionNow);
    // The app keeps the session from now on: what the SDK kept itself goes.
    sdkStore->clear();
  } else {
    store_ = sdkStore;
  }
  built(Step::sessionStore);
  // Modules get a keychain place only when the session itself uses the default keychain store.
  // With memory storage or a store from the wiring it stays empty, and social sign-in transactions
  // are then kept in memory too.
  if (wiring_.sessionStorage != SessionStorage::memory && !wiring_.sessionStore) modulePlace_ = place_;
  built(Step::modulePlace);

  signer_ = std::make_shared<DPoPSigner>(item("dpop_key", std::string(sdkService)), wiring_.executor);
  built(Step::signer);
  std::shared_ptr<const SecretStore> secrets = wiring_.secrets;
  if (!secrets) secrets = std::make_shared<KeychainItem>(item("installation-id", "tandry.installation"));
  installation_ = std::make_shared<Installation>(secrets);
  built(Step::installation);
  // The list is shared and locked because the header and localization closures hold it without
  // holding the client, and read it again on each call, so a later change of language reaches
  // them.
  preferredLanguages_ = std::make_shared<Locked<std::optional<std::vector<std::string>>>>();
  built(Step::languages);
  configuration_.storeShared(place_, signing, wiring_.secureItems);
  built(Step::sharedConfiguration);

  const std::optional<std::string> host =
      configuration_.url.host.empty() ? std::nullopt : std::optional(configuration_.url.host);
  redactSDKLog();
  // One recorder per folder and process, shared by the clients of one host; it drains on the SDK's
  // own executor, whatever this client was given.
  console_ = ConsoleRecorder::make(consoleFolder(host), host);
  // Without a main executor a strand is made, so that debug work never runs on two threads at
  // once. makeAuth makes another strand in that case, so the two are not ordered against each
  // other.
  debug_ = std::make_shared<Debug>(console_, wiring_.main ? *wiring_.main
                                                          : Runtime::Executor(boost::asio::make_strand(wiring_.executor)));
  built(Step::console);

  // The closures every HTTP transport of this client shares.
  common_ = [languages = preferredLanguages_] {
    auto list = languages->withLock([](const auto& kept) { return kept; });
    return commonHeaders(list);
  };
  authProof_ = ClientParts::authPathProof(signer_, wiring_.sessionNow);
  resourceProof_ = ClientParts::resourceProof(signer_, wiring_.sessionNow);

  authHTTP_ = httpTransport(configuration_.url, Credentials::publishable(configuration_.publishableKey), true,
                            authProof_, nullptr);
  built(Step::authTransport);
  // When the application keeps the session, the SDK has no open transport of its own: a refusal
  // takes its place, and refreshes go to the keeper instead.
  if (wiring_.keeper)
    open_ = std::make_shared<KeptSessionRefusal>();
  else
    open_ = retrying(authHTTP_, wiring_.retry);
  built(Step::openTransport);

  // The service refresher uses open_, which has no refresh-on-401 layer. Sending a refresh through
  // transport_ would make the session manager wait on itself when the answer is a 401.
  SessionManager::Refresher refresher;
  if (wiring_.keeper)
    refresher = [keeper = wiring_.keeper](std::string token) { return renewThrough(keeper, std::move(token)); };
  else
    refresher = ClientParts::serviceRefresher(open_);
  // The manager gets the store, the way to refresh and the test for a refused token together, so
  // the choice of keeper or service is invisible to it.
  session_ = SessionManager::make({store_, std::move(refresher), rejectsRefresh, origin_, wiring_.sessionNow,
                                   ClientParts::managerSleep(wiring_.clock), 15, wiring_.executor});
  built(Step::sessionManager);

  // The null token makes userTransport fill in the session's token, which is why the session
  // manager has to exist by now.
  userHTTP_ = userTransport(configuration_.url, Credentials::publishable(configuration_.publishableKey, nullptr), true);
  built(Step::userTransport);
  // Retry is the outer layer, so each attempt has its own chance to refresh after a 401. Telemetry
  // uses the same HTTP transport and the refresh but leaves out the retries.
  transport_ = retrying(std::make_shared<RefreshOn401>(userHTTP_, session_), wiring_.retry);
  telemetry_ = std::make_shared<RefreshOn401>(userHTTP_, session_);
  built(Step::mainTransports);
  // Held weakly: the client holds the maker.
  personal_ = [this](const std::string& userId) -> std::shared_ptr<TandryTransport> {
    Credentials credentials = Credentials::publishable(configuration_.publishableKey);
    // The token source is tied to userId and set before userTransport is called, which would
    // otherwise fill in the token of whichever session is current.
    credentials.accessToken = ClientParts::userToken(session_, userId);
    auto http = userTransport(configuration_.url, std::move(credentials), true);
    return retrying(std::make_shared<RefreshOn401>(http, session_), wiring_.retry);
  };
  built(Step::personal);
  // Carries neither a user token nor a proof, so it works without a session; consent uses it, with
  // retries, for the device's own calls.
  anonymousHTTP_ = httpTransport(configuration_.url, Credentials::publishable(configuration_.publishableKey), true,
                                 nullptr, nullptr);
  anonymousTelemetry_ = anonymousHTTP_;
  built(Step::anonymousTelemetry);

  RealtimeSocket::Settings socket;
  socket.base = configuration_.url;
  socket.publishableKey = configuration_.publishableKey;
  socket.accessToken = ClientParts::sessionToken(session_);
  // Adapts the shared proof to the three arguments the socket passes; the fourth is left empty.
  socket.sessionProof = [proof = resourceProof_](std::string method, URL url, std::string token) {
    return proof(std::move(method), std::move(url), std::move(token), std::nullopt);
  };
  socket.session = wiring_.httpSession;
  socket.executor = wiring_.executor;
  socket.frames = console_->realtime();
  socket_ = RealtimeSocket::make(std::move(socket));
  built(Step::socket);
  // Only a wired wake source is connected here. Without one, an application gets its probes from
  // the sleep watch at the end of the constructor.
  if (wiring_.wake) {
    // The handler never waits: the probe runs in a task of its own.
    socketWake_ = wiring_.wake([socket = std::weak_ptr<RealtimeSocket>(socket_), executor = wiring_.executor] {
      if (auto held = socket.lock())
        Runtime::spawn(executor, [held]() -> Runtime::Task<void> { co_await held->probe(); });
    });
  }
  built(Step::socketWake);

  Consent::Deps deps;
  // Without environment information the reference is the host up to its first dot: a host
  // "abc.example" gives "abc". A host without a dot is used whole, because find then returns npos
  // and substr takes everything.
  deps.ref = configuration_.environmentInfo ? configuration_.environmentInfo->ref
                                            : configuration_.url.host.substr(0, configuration_.url.host.find('.'));
  built(Step::consentReference);
  defaults_ = wiring_.defaults ? wiring_.defaults
                               : std::make_shared<DefaultsFile>(DefaultsFile::folderFor(signing.app));
  // Storage from the wiring comes first. With a keychain group consent is kept there, and
  // otherwise in the defaults file.
  if (wiring_.consentStorage)
    deps.storage = wiring_.consentStorage;
  else if (configuration_.keychainGroup)
    deps.storage = std::make_shared<KeychainConsentStorage>(place_, defaults_->folder(), wiring_.secureItems);
  else
    deps.storage = std::make_shared<DefaultsConsentStorage>(defaults_);
  built(Step::consentStorage);
  deps.scope = origin_;
  deps.installation = installation_;
  deps.options = configuration_.consent;
  deps.deviceTransport = retrying(anonymousHTTP_, wiring_.retry);
  deps.userTransport = personal_;
  // This one answers at once from what the manager knows, while currentUser below may suspend
  // until the manager has settled the current session.
  deps.sessionUser = [session = session_] { return session->userIdNow(); };
  deps.currentUser = [session = session_]() -> Runtime::Task<std::optional<std::string>> {
    auto held = co_await session->currentSession(false);
    if (!held) co_return std::nullopt;
    co_return held->userId();
  };
  deps.clock = wiring_.consentClock ? *wiring_.consentClock : ConsentClock::over(wiring_.clock, wiring_.executor);
  // An application without a wiring's wake is woken by the system's own watch, one of consent's.
  deps.wake = wiring_.wake ? Consent::Wake(wiring_.wake)
                           : SystemWake::isApplication() ? Consent::Wake(&SystemWake::watchForConsent) : nullptr;
  deps.executor = wiring_.executor;
  deps.follow = wiring_.follow ? wiring_.follow : consentFollowOver(socket_);
  consent_ = Consent::make(std::move(deps));
  built(Step::consent);

  // Follows the choice made for modulePlace_: a sign-in under way is kept in the keychain only if
  // the session is as well.
  if (modulePlace_) {
    auto slot =
        std::make_shared<KeychainItem>(KeychainSocialTransactions::make(*modulePlace_, signing, wiring_.secureItems));
    transactions_ = std::make_shared<KeychainSocialTransactions>(std::move(slot), wiring_.sessionNow);
  } else {
    transactions_ = std::make_shared<MemorySocialTransactions>(wiring_.sessionNow);
  }
  built(Step::socialTransactions);

  // A load that fails counts as no session. The result is kept because makeAuth, called next,
  // hands it to the auth state as its starting point.
  auto initial = store_->load();
  if (initial && *initial) initialSession_ = **initial;
  built(Step::initialSession);
  makeAuth();

  // The system's sleep and wake reach the session manager (awake first), and a wake or the
  // network's return probes the socket unless a wake source is wired; only in an application.
  if (SystemWake::isApplication()) {
    auto [stream, intake] = Runtime::AsyncStream<bool>::make();
    // The first value is queued before the task and the watch exist, so the manager is told it is
    // awake before any sleep can be reported.
    intake.yield(true);
    foreground_ = intake;
    auto values = std::make_shared<Runtime::AsyncStream<bool>>(std::move(stream));
    // One task hands the values on in order, each once the previous call returned.
    Runtime::spawn(wiring_.executor, [manager = std::weak_ptr<SessionManager>(session_), values]() -> Runtime::Task<void> {
      for (;;) {
        // The loop ends when the stream is finished, which the destructor does, or when the
        // manager is gone. Holding the manager only for the length of one call keeps this task
        // from prolonging its life.
        auto awake = co_await values->next();
        if (!awake) co_return;
        auto held = manager.lock();
        if (!held) co_return;
        co_await held->setForeground(*awake);
      }
    });
    // Stays empty when a wake source is wired, because that source already probes the socket and a
    // second probe would follow each wake.
    std::function<void()> probe = [] {};
    if (!wiring_.wake)
      probe = [socket = std::weak_ptr<RealtimeSocket>(socket_), executor = wiring_.executor] {
        if (auto held = socket.lock())
          Runtime::spawn(executor, [held]() -> Runtime::Task<void> { co_await held->probe(); });
      };
    // On waking, the value is queued for the manager before the probe is started. The second
    // callback is the probe alone and leaves the foreground state as it is.
    sleepWatch_ = SystemWake::start({[intake, probe](bool awake) {
                                       intake.yield(awake);
                                       if (awake) probe();
                                     },
                                     probe});
  }
  built(Step::sleepWatch);
}

TandryClient::~TandryClient() {
  // The watch goes first, since its callbacks feed the stream that is finished next; the finished
  // stream then lets the forwarding task return.
  sleepWatch_.reset();
  if (foreground_) foreground_->finish();
  if (socketWake_) (*socketWake_)();
  session_->removeListener(listenerId_);
  // The consent service goes with the client, here: a storage change or a wake handled on its
  // thread meanwhile could otherwise hold it last and destroy it, and its transports, there
  // (at the process's exit, after the TLS library has been cleaned up).
  consent_->stop();
  // The last records of a short run reach the disk: the console's queue gets a little time.
  if (auto left = console_->waitIdle(std::chrono::seconds(2)))
    SystemLog::write(SystemLog::Level::error, "console",
                     std::string(Texts::consoleDroppedAtExit) + std::to_string(left) +
                         std::string(Texts::consoleDroppedOperations));
}

// Wraps a transport in retries on the wiring's clock. The policy is the caller's, but the time
// budget is the same for all users of this function.
std::shared_ptr<TandryTransport> TandryClient::retrying(std::shared_ptr<TandryTransport> next,
                                                        RetryPolicy policy) const {
  return std::make_shared<RetryingTransport>(std::move(next), policy, RetryingTransport::sleepOn(wiring_.clock),
                                             Runtime::systemRandom(), callBudget());
}

Runtime::Clock::Duration TandryClient::callBudget() const {
  // A call and its retries together take no longer than one exchange may.
  return (wiring_.httpSession ? wiring_.httpSession : HTTPSession::defaultSession())->timeout();
}

// Adds the session's token only when the credentials bring none, so a token tied to one user is
// kept. User transports carry the resource proof and never the auth path proof.
std::shared_ptr<HTTPTransport> TandryClient::userTransport(const URL& base, Credentials credentials,
                                                           bool solveProofOfWork) const {
  if (!credentials.accessToken) credentials.accessToken = ClientParts::sessionToken(session_);
  return httpTransport(base, std::move(credentials), solveProofOfWork, nullptr, resourceProof_);
}

std::shared_ptr<HTTPTransport> TandryClient::httpTransport(const URL& base, Credentials credentials,
                                                           bool solveProofOfWork, HTTPTransport::Proof proof,
                                                           HTTPTransport::ResourceProof resourceProof) const {
  // Every HTTP transport of the client shares the common headers, observer, fetch, console and clock.
  auto made = std::make_shared<HTTPTransport>(base, std::move(credentials), solveProofOfWork, std::move(proof), common_,
                                              wiring_.observer, std::move(resourceProof), wiring_.httpSession);
  // These are set before the transport is handed out, so no request can start without them.
  made->fetch = wiring_.fetch;
  made->exchanges = console_->exchanges();
  made->clock = wiring_.clock;
  return made;
}

// With a keeper, the API transport is wrapped in a guard for sign-in only; transport_ itself stays
// unwrapped for other uses.
TandryClient::SignInParts TandryClient::signInParts() const {
  std::shared_ptr<TandryTransport> api = transport_;
  if (wiring_.keeper) api = std::make_shared<KeptSessionGuard>(transport_);
  return SignInParts{api,           open_,           session_,      modulePlace_,
                     transactions_, initialSession_, wiring_.retry, wiring_.keeper != nullptr};
}

// Collects the parts, makes the state and then the Auth object on the state's executor, so both
// work on the same one. It reads nearly everything the constructor has built and must come after
// it.
void TandryClient::makeAuth() {
  auto parts = signInParts();
  Auth::Localizations localizations = wiring_.localizations;
  if (!localizations)
    localizations = [languages = preferredLanguages_] {
      auto set = languages->withLock([](const auto& kept) { return kept; });
      // A list set on the client replaces the system's languages entirely, even when it is empty.
      return set ? *set : systemLanguages();
    };
  auto state = AuthState::make(
      parts.initial, wiring_.main ? *wiring_.main : Runtime::Executor(boost::asio::make_strand(wiring_.executor)));
  built(Step::authState);
  auth_ = Auth::unfollowed(Auth::Parts{parts.api, parts.open, parts.session, configuration_, SignInSystem::live(),
                                       parts.transactions, parts.retry, parts.keptByApp, parts.initial, state->main(),
                                       std::move(localizations), state});
  built(Step::auth);
  // Following starts only once auth_ is assigned, so an event handled from here on finds it in
  // place.
  auth_->follow();
  built(Step::authFollow);
}

// Makes the console line for an event. The user is named for sign-in, refresh and update when
// there is a session; sign-out and expiry never name one.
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
  // Reached only by a value outside the enumerators, and gives an empty message.
  return {};
}

// Runs for session events from the manager's listener. Consent is told first, and the console's
// owner is changed before the event is logged, so a sign-in is recorded under the new user.
void TandryClient::sessionChanged(AuthEvent event, const std::optional<Session>& session, bool local) {
  consent_->sessionChanged(event, session ? std::optional(session->userId()) : std::nullopt, local);
  // Only a sign-in changes the owner, so the record of a sign-out or an expiry still belongs to
  // the user who was signed in.
  if (event == AuthEvent::signedIn) console_->setOwner(session ? std::optional(session->userId()) : std::nullopt);
  console_->log("tandry.auth", sessionEventMessage(event, session));
  // The socket's work never holds up the manager: each runs in a task of its own.
  auto socket = socket_;
  // A refreshed token is sent over the open connection, and a user update needs nothing. Sign-in,
  // sign-out and expiry change whose connection it is, so the socket is disconnected.
  if (event == AuthEvent::tokenRefreshed)
    Runtime::spawn(wiring_.executor, [socket]() -> Runtime::Task<void> { co_await socket->resendAccessToken(); });
  else if (event != AuthEvent::userUpdated)
    Runtime::spawn(wiring_.executor, [socket]() -> Runtime::Task<void> { co_await socket->disconnect(); });
}

}  // namespace Tandry
