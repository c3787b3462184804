#pragma once

#include "Tandry/Client/BackendTransport.hpp"
#include "Tandry/Client/ModuleRegistry.hpp"
#include "Tandry/Proof/DPoPSigner.hpp"
#include "Tandry/HTTP/HTTPTransport.hpp"
#include "Tandry/Secure/Installation.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Consent/Consent.hpp"
#include "Tandry/Consent/DefaultsFile.hpp"
#include "Tandry/Console/ConsoleRecorder.hpp"
#include "Tandry/Console/Debug.hpp"
#include "Tandry/Client/SystemWake.hpp"
#include "Tandry/Realtime/RealtimeSocket.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/HTTP/RetryPolicy.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Session/SessionManager.hpp"
#include "Tandry/Session/TandrySessionKeeper.hpp"
#include "Tandry/SignIn/SocialTransactionStore.hpp"
#include "Tandry/Configuration/TandryConfiguration.hpp"
#include "Tandry/Secure/TandryKeychainItem.hpp"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tandry {

class Auth;

// The one object an application, and every add-on SDK library, holds to reach the backend. It
// builds every service of the core library once, in a fixed order, and wires them to each other:
// the session store, the device proof signer, the installation, the debug console, the HTTP
// transports (plain, with retries, with refresh on 401), the session manager, the realtime socket
// and the consent service. It owns them, and the add-on modules in its registry, for its lifetime.
//
// The user's token and proof go only to the project's own service and its configured backends.
// The debug console's line for a change of session: "signed in as <id>" and the like.
std::string sessionEventMessage(AuthEvent event, const std::optional<Session>& session);

class TandryClient : public std::enable_shared_from_this<TandryClient> {
 public:
  enum class SessionStorage { keychain, memory };
  using Properties = std::map<std::string, JSONValue>;
  using AppEventHandler = std::function<void(const std::string& name, const Properties& properties)>;
  using OnceReporter = std::function<void(const std::string& onceKey, const std::string& name, const Properties&)>;
  using SessionHandler = std::function<void(AuthEvent event, const std::optional<Session>& session)>;
  using Remover = std::function<void()>;
  using Progress = HTTPTransport::Progress;
  // Given a handler, watches for the network coming back and runs it then; answers a stop.
  using Wake = std::function<Remover(std::function<void()> handler)>;

  // The construction's steps, in the order they are taken.
  enum class Step {
    registries,           // the module registry, the app-event handlers, the once reporter
    wiringKept,           // observer, fetch, configuration and defaults from the wiring
    keychainPlace,        // the origin text and the keychain place
    sessionStore,         // the SDK's store, or the app keeper's (the SDK's own cleared once)
    modulePlace,          // where add-on items live (none for memory or a given store)
    signer,               // the device proof signer
    installation,         // the installation identity
    languages,            // the preferred languages, none yet
    sharedConfiguration,  // the configuration item other processes of the app read
    console,              // the debug console, its recorder and its owner box
    authTransport,        // the auth HTTP transport: the key, proofs on "/auth/" paths
    openTransport,        // retries over it, or the kept session's refusal
    sessionManager,       // the session manager over the store
    userTransport,        // the user HTTP transport: the key and the user's token
    mainTransports,       // the main transport and the telemetry transport
    personal,             // the per-user transport maker
    anonymousTelemetry,   // the key-only transport
    socket,               // the realtime socket, idle
    socketWake,           // the wired wake watch, which probes the socket
    consentReference,     // the environment's reference, else the host's first label
    consentStorage,       // where consent choices are kept
    consent,              // the consent service
    socialTransactions,   // the social sign-ins under way: the keychain, or memory
    initialSession,       // the store read once (a failed read is no session)
    authState,            // the sign-in state of that session
    auth,                 // the sign-in facade over it
    authFollow,           // the sign-in state follows the session manager
    sleepWatch,           // the system's sleep and wake watch (an application bundle only)
    debugOwner,           // the debug console's owner is this client
    consoleOwner,         // the store read again; its user owns the console's recording
    sessionListener,      // the client's listener of session changes
  };

  // Every collaborator the client takes; the make functions below fill in the defaults.
  struct Wiring {
    SessionStorage sessionStorage = SessionStorage::keychain;
    RetryPolicy retry = RetryPolicy::standard();
    HTTPTransport::Observer observer;
    std::shared_ptr<SessionStore> sessionStore;
    std::shared_ptr<const SecretStore> secrets;
    HTTPTransport::Fetch fetch;
    std::function<Date()> sessionNow;
    std::shared_ptr<TandrySessionKeeper> keeper;
    // Where this system keeps secure items, and the process's signing facts.
    std::shared_ptr<SecureItemStore> secureItems;  // nullptr: systemSecureStore()
    MacSigning signing = MacSigning::process();
    // The HTTP engine (nullptr: the default one) and the executor of the SDK's own work.
    std::shared_ptr<HTTPSession> httpSession;
    Runtime::Executor executor = Runtime::sharedExecutor();
    // Every wait of retries, refreshes and renewals.
    std::shared_ptr<const Runtime::Clock> clock = Runtime::systemClock();
    // What wakes the realtime socket and the consent service; none watches nothing.
    Wake wake;
    // Where consent choices are kept (nullptr: the secure store with a keychain group, else the
    // defaults), the application's defaults (nullptr: its defaults file in its configuration
    // folder) and consent's time (none: the clock above in milliseconds).
    std::shared_ptr<ConsentStorage> consentStorage;
    std::shared_ptr<DefaultsFile> defaults;
    std::optional<ConsentClock> consentClock;
    // Follows a consent topic (none: a channel of the client's realtime socket).
    Consent::Follow follow;
    // Told of each step of the construction once it is taken (tests).
    std::function<void(Step)> building;
    // The application's main thread, where the sign-in state changes (none: a strand of the
    // executor above).
    std::optional<Runtime::Executor> main;
    // The application's localizations in the user's order, for the locale of sign-ups (none: the
    // preferred languages set on the client, else the system's).
    std::function<std::vector<std::string>()> localizations;
  };

  // The application's session as an extension of it sees it: who is signed in, a transport that
  // sends only for that user, and who is signed in now.
  struct ExtensionSession {
    std::string user;
    std::shared_ptr<TandryTransport> transport;
    std::function<Runtime::Task<std::optional<std::string>>()> signedIn;
  };

  // The client with the session in the keychain or in memory.
  static std::expected<std::shared_ptr<TandryClient>, ConfigurationError> make(const TandryConfiguration& configuration,
                                                                               SessionStorage storage,
                                                                               RetryPolicy retry);
  // The same, with a request observer and a fetch in place of the HTTP engine.
  static std::expected<std::shared_ptr<TandryClient>, ConfigurationError> make(const TandryConfiguration& configuration,
                                                                               SessionStorage storage,
                                                                               RetryPolicy retry,
                                                                               HTTPTransport::Observer observer,
                                                                               HTTPTransport::Fetch fetch);
  // The client of an application that keeps its session itself.
  static std::expected<std::shared_ptr<TandryClient>, ConfigurationError> make(
      const TandryConfiguration& configuration, std::shared_ptr<TandrySessionKeeper> keeper, RetryPolicy retry);
  // The client with every collaborator given. A configuration whose key is a secret key is
  // refused: a secret key never goes into an app.
  static std::expected<std::shared_ptr<TandryClient>, ConfigurationError> make(const TandryConfiguration& configuration,
                                                                               Wiring wiring);

  TandryClient(const TandryClient&) = delete;
  TandryClient& operator=(const TandryClient&) = delete;
  ~TandryClient();

  static constexpr std::string_view version = "0.20.0";
  static constexpr std::string_view platform = "macos";

  const TandryConfiguration& configuration() const { return configuration_; }
  // The main transport: retries over refresh on 401 over the user's HTTP transport.
  std::shared_ptr<TandryTransport> transport() const { return transport_; }
  // Refresh on 401 over the user's HTTP transport, without retries (analytics).
  std::shared_ptr<TandryTransport> telemetry() const { return telemetry_; }
  // The publishable key only (analytics).
  std::shared_ptr<TandryTransport> anonymousTelemetry() const { return anonymousTelemetry_; }
  std::shared_ptr<SessionManager> session() const { return session_; }
  std::shared_ptr<SessionStore> store() const { return store_; }
  std::shared_ptr<Installation> installation() const { return installation_; }
  std::shared_ptr<DPoPSigner> signer() const { return signer_; }
  std::shared_ptr<RealtimeSocket> socket() const { return socket_; }
  std::shared_ptr<Consent> consent() const { return consent_; }
  // The small store of defaults the SDK's libraries keep their state in.
  std::shared_ptr<DefaultsFile> defaults() const { return defaults_; }
  std::shared_ptr<ConsoleRecorder> console() const { return console_; }
  std::shared_ptr<Debug> debug() const { return debug_; }
  // The project address without "/" at either end.
  const std::string& origin() const { return origin_; }
  // The sign-in facade, one for the client's lifetime.
  const std::shared_ptr<Auth>& auth() const { return auth_; }

  // What the sign-in facade is made of: the api transport (the main one, guarded while the app
  // keeps the session), the open transport (auth paths with device proofs and retries; refusing
  // while the app keeps the session), the place of social sign-ins under way (none: in memory).
  struct SignInParts {
    std::shared_ptr<TandryTransport> api;
    std::shared_ptr<TandryTransport> open;
    std::shared_ptr<SessionManager> session;
    std::optional<KeychainPlace> transactionsPlace;
    std::shared_ptr<SocialTransactionStore> transactions;
    // The session the store held when the client was made.
    std::optional<Session> initial;
    RetryPolicy retry;
    bool keptByApp = false;
  };
  SignInParts signInParts() const;

  // Whether a refresh failure means the refresh token is refused for good: the app's keeper ended
  // the session, or the service answered 401 with one of its refusal codes.
  static bool rejectsRefresh(const SessionFailure& failure);

  // --- Modules, hooks and app events

  template <class T, class Make>
  std::shared_ptr<T> module(const std::string& key, Make&& make) {
    return modules_.module<T>(key, std::forward<Make>(make));
  }
  // The remover may be called any number of times.
  Remover onSessionChange(SessionHandler handler);
  // Kept under its name (replacing an earlier one); sign-out runs the hooks in order of name.
  Runtime::Task<void> onSignOut(const std::string& name, const SessionManager::SignOutHook& hook);
  Remover onAppEvent(AppEventHandler handler);
  // Each handler is called on this thread; one added or removed meanwhile does not change this
  // delivery.
  void appEvent(const std::string& name, const Properties& properties);
  // An add-on library's secure item ("name|origin"); none when the client keeps no such items
  // (memory storage, or a given session store).
  std::optional<TandryKeychainItem> keychainItem(const std::string& name) const;
  // Tags of ASCII letters, digits, "-" and "_" are kept; none restores the system's languages.
  void setPreferredLanguages(const std::optional<std::vector<std::string>>& languages);
  std::optional<std::vector<std::string>> preferredLanguages();

  // --- Backend addresses

  // The transport of the environment's backend of that machine name.
  std::expected<std::shared_ptr<BackendTransport>, ConfigurationError> backendTransport(const std::string& machine);
  // The transport of a backend address: an origin alone, https (http only for this machine), and
  // the project's own service or one of its configured backends.
  std::expected<std::shared_ptr<BackendTransport>, ConfigurationError> backendTransport(const URL& url);
  // The publishable key only, with the system's languages; no retries, refresh or recording.
  static std::shared_ptr<HTTPTransport> keyTransport(const TandryConfiguration& configuration,
                                                     HTTPTransport::Fetch fetch = nullptr,
                                                     std::shared_ptr<HTTPSession> httpSession = nullptr);
  // For an extension of the application that shares its keychain group: the session the
  // application keeps there, with a transport of its own (refresh on 401, no retries, nothing
  // recorded). None without a keychain group or without a session. The wiring gives where secure
  // items live, the signing facts, the HTTP engine, the executor and the clock.
  static Runtime::Task<std::optional<ExtensionSession>> extensionSession(TandryConfiguration configuration,
                                                                         HTTPTransport::Fetch fetch, Wiring wiring);
  static Runtime::Task<std::optional<ExtensionSession>> extensionSession(TandryConfiguration configuration,
                                                                         HTTPTransport::Fetch fetch = nullptr);

  // --- Session access, uploads and the capture hook

  // An upload with the user's token, refreshed once on a curable 401; no back-off retries.
  Runtime::Task<std::expected<TandryReply, TandryError>> upload(const TandryCall& call,
                                                                const Progress& progress = nullptr);
  // A new transport that sends only while the session is that user's ("session_changed" before
  // anything is sent otherwise).
  std::shared_ptr<TandryTransport> transport(const std::string& userId) const;
  // The stored session's user id, read from the store on this thread; none when it fails.
  std::optional<std::string> storedUserId() const;
  // The session manager's user id, without waiting.
  std::optional<std::string> signedInUserNow() const;
  // The held session as it is, after loading and an unforced sync; never refreshed.
  Runtime::Task<std::optional<Session>> currentSession() const;
  OnceReporter captureOnce();
  void setCaptureOnce(OnceReporter reporter);

 private:
  TandryClient(const TandryConfiguration& configuration, Wiring wiring);

  std::shared_ptr<HTTPTransport> httpTransport(const URL& base, Credentials credentials, bool solveProofOfWork,
                                               HTTPTransport::Proof proof,
                                               HTTPTransport::ResourceProof resourceProof) const;
  // An HTTP transport with the user's token (from the session manager unless the credentials have
  // a provider) and the resource proof.
  std::shared_ptr<HTTPTransport> userTransport(const URL& base, Credentials credentials, bool solveProofOfWork) const;
  std::shared_ptr<TandryTransport> retrying(std::shared_ptr<TandryTransport> next, RetryPolicy policy) const;
  // The time one call may take with all its retries: the HTTP session's time-out.
  Runtime::Clock::Duration callBudget() const;
  void sessionChanged(AuthEvent event, const std::optional<Session>& session, bool local);
  void built(Step step) const {
    if (wiring_.building) wiring_.building(step);
  }
  // Makes the sign-in state and the facade over signInParts(), then has the state follow the
  // session manager.
  void makeAuth();

  ModuleRegistry modules_;
  Locked<std::map<std::string, AppEventHandler>> appEvents_;
  Locked<OnceReporter> onceReports_;
  // Shared with the transports, which may outlive the client.
  std::shared_ptr<Locked<std::optional<std::vector<std::string>>>> preferredLanguages_;
  Wiring wiring_;
  TandryConfiguration configuration_;
  std::string origin_;
  KeychainPlace place_;
  std::shared_ptr<SessionStore> store_;
  std::optional<KeychainPlace> modulePlace_;
  std::shared_ptr<DPoPSigner> signer_;
  std::shared_ptr<Installation> installation_;
  std::shared_ptr<ConsoleRecorder> console_;
  std::shared_ptr<Debug> debug_;
  HTTPTransport::Common common_;
  HTTPTransport::Proof authProof_;
  HTTPTransport::ResourceProof resourceProof_;
  std::shared_ptr<HTTPTransport> authHTTP_;
  std::shared_ptr<TandryTransport> open_;
  std::shared_ptr<SessionManager> session_;
  std::shared_ptr<HTTPTransport> userHTTP_;
  std::shared_ptr<TandryTransport> transport_;
  std::shared_ptr<TandryTransport> telemetry_;
  std::shared_ptr<HTTPTransport> anonymousHTTP_;
  std::shared_ptr<TandryTransport> anonymousTelemetry_;
  std::function<std::shared_ptr<TandryTransport>(const std::string& userId)> personal_;
  std::shared_ptr<RealtimeSocket> socket_;
  std::optional<Remover> socketWake_;
  // The system's sleep and wake watch (an application only) and what it tells the session manager.
  std::shared_ptr<SystemWake> sleepWatch_;
  std::optional<Runtime::AsyncStream<bool>::Continuation> foreground_;
  std::shared_ptr<Consent> consent_;
  std::shared_ptr<DefaultsFile> defaults_;
  std::shared_ptr<SocialTransactionStore> transactions_;
  std::optional<Session> initialSession_;
  std::string listenerId_;
  std::shared_ptr<Auth> auth_;
};

}  // namespace Tandry
