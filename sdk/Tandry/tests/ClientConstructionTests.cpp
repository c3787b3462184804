/*
 * Builds clients and extension sessions from in-memory collaborators and checks what construction
 * does, in which order, and what an app extension can reach. A journal takes both the steps the
 * client reports and the calls its collaborators see, in one list, so a call can be placed in the
 * step it belongs to. The extension tests make a client and an extension session from the same
 * wiring, sign users in through the client and watch what the extension may still send.
 */
#include "Tandry/Auth/Auth.hpp"
#include "Tandry/Client/TandryClient.hpp"
#include "Tandry/Secure/InterceptingSecureStore.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "support/IdleExecutor.hpp"
#include "support/RunTask.hpp"
#include "support/Tokens.hpp"

#include <gmock/gmock.h>

#include <algorithm>

using namespace Tandry;
using Step = TandryClient::Step;
using Testing::runTask;

namespace {

// One list of what happened while a client was made: the steps it reported, and what its
// collaborators saw, in the order both came.
struct Journal {
  // The list is kept behind a lock, and readers get a copy from all(), so they can walk it while
  // other entries are still being added.
  void add(std::string entry) {
    entries.withLock([&](auto& kept) { kept.push_back(std::move(entry)); });
  }
  std::vector<std::string> all() {
    return entries.withLock([](const auto& kept) { return kept; });
  }
  // The steps only.
  std::vector<std::string> steps() {
    // The prefix "step " is five characters long, so "step auth state" gives "auth state". Entries
    // from collaborators must not begin with that prefix or they would be taken for steps.
    std::vector<std::string> marks;
    for (const auto& entry : all())
      if (entry.starts_with("step ")) marks.push_back(entry.substr(5));
    return marks;
  }
  // The step that was being taken when the entry came: the first step reported after it.
  std::vector<std::string> stepsOf(const std::string& wanted) {
    // A step is reported once it is done, so a call waits as pending until the next step entry.
    // From "store load", "step initial session", "step auth" the answer for "store load" is just
    // "initial session". Two equal calls within one step give its name once, and a call after the
    // last step gives nothing.
    std::vector<std::string> found;
    bool pending = false;
    for (const auto& entry : all()) {
      if (entry == wanted) pending = true;
      if (pending && entry.starts_with("step ")) {
        found.push_back(entry.substr(5));
        pending = false;
      }
    }
    return found;
  }
  Locked<std::vector<std::string>> entries;
};

// Serves both as the names for the journal and as the expected order of construction, so a new
// step needs a row at the very place where the client reports it.
const std::pair<Step, const char*> stepNames[] = {
    {Step::registries, "registries"},
    {Step::wiringKept, "wiring kept"},
    {Step::keychainPlace, "keychain place"},
    {Step::sessionStore, "session store"},
    {Step::modulePlace, "module place"},
    {Step::signer, "signer"},
    {Step::installation, "installation"},
    {Step::languages, "languages"},
    {Step::sharedConfiguration, "shared configuration"},
    {Step::console, "console"},
    {Step::authTransport, "auth transport"},
    {Step::openTransport, "open transport"},
    {Step::sessionManager, "session manager"},
    {Step::userTransport, "user transport"},
    {Step::mainTransports, "main transports"},
    {Step::personal, "personal"},
    {Step::anonymousTelemetry, "anonymous telemetry"},
    {Step::socket, "socket"},
    {Step::socketWake, "socket wake"},
    {Step::consentReference, "consent reference"},
    {Step::consentStorage, "consent storage"},
    {Step::consent, "consent"},
    {Step::socialTransactions, "social transactions"},
    {Step::initialSession, "initial session"},
    {Step::authState, "auth state"},
    {Step::auth, "auth"},
    {Step::authFollow, "auth follow"},
    {Step::sleepWatch, "sleep watch"},
    {Step::debugOwner, "debug owner"},
    {Step::consoleOwner, "console owner"},
    {Step::sessionListener, "session listener"},
};

std::string nameOf(Step step) {
  for (const auto& [known, name] : stepNames)
    if (known == step) return name;
  // A step without a row is journalled under this name, which matches no expected name and so
  // fails the order test.
  return "unknown";
}

// Only notes the calls it gets. Saving and clearing leave held_ as it was, so load gives the same
// session throughout, and what the client did has to be read from the journal.
class JournalStore final : public SessionStore {
 public:
  JournalStore(Journal& journal, std::optional<Session> held) : journal_(journal), held_(std::move(held)) {}
  std::expected<std::optional<Session>, KeychainUnreadable> load() override {
    journal_.add("store load");
    return held_;
  }
  bool save(const Session&) override {
    journal_.add("store save");
    return true;
  }
  bool clear() override {
    journal_.add("store clear");
    return true;
  }
  std::expected<bool, TandryError> store(const Session&) override {
    // Noted with the same words as save, so the journal does not tell the two apart.
    journal_.add("store save");
    return true;
  }

 private:
  Journal& journal_;
  std::optional<Session> held_;
};

class JournalKeeper final : public TandrySessionKeeper {
 public:
  explicit JournalKeeper(Journal& journal) : journal_(journal) {}
  std::optional<TandryKeptSession> current() override {
    journal_.add("keeper current");
    // The token is made for the user "app", unlike the "u1" of the SDK's own store, so a test can
    // tell from the user id which of the two was read.
    return TandryKeptSession{Testing::accessToken("app", "k"), "rk", {2e9}};
  }
  Runtime::Task<TandryKeptSession> renew(std::string) override {
    journal_.add("keeper renew");
    co_return TandryKeptSession{};
  }

 private:
  Journal& journal_;
};

const char* operationName(SecureItemOperation operation) {
  switch (operation) {
    case SecureItemOperation::fetch:
      return "fetch";
    case SecureItemOperation::add:
      return "add";
    case SecureItemOperation::update:
      return "update";
    case SecureItemOperation::remove:
      return "remove";
  }
  // Reached only by a value outside the cases above; with no default label a compiler can warn
  // when an operation is added.
  return "?";
}

// A client whose every collaborator reports to the journal.
struct JournalledClient {
  // The callbacks below hold this object's address, so it must not be copied or moved once built;
  // the tests make it in place or on the heap. The journal is declared ahead of the client and so
  // outlives it, which lets the client's teardown still write its last entries.
  explicit JournalledClient(bool keeper) {
    auto items = std::make_shared<InterceptingSecureStore>(std::make_shared<MemorySecureStore>());
    items->intercept([this](SecureItemOperation operation, const SecureItemQuery& query) {
      // An add of the account "configuration" is noted as "item add configuration", the form the
      // tests look for.
      journal.add(std::string("item ") + operationName(operation) + " " + query.account);
      return std::optional<std::int32_t>();
    });
    TandryClient::Wiring wiring;
    wiring.main = Testing::idleExecutor();
    // The client's background work (the consent service's start among it) never runs: the
    // journal holds what construction itself did.
    wiring.executor = Testing::idleExecutor();
    wiring.secureItems = items;
    wiring.signing = MacSigning::make("TEAM.app.corvane.mac", {"TEAM.shared"}, "app.corvane.mac");
    wiring.sessionStore = std::make_shared<JournalStore>(
        journal, Session(Testing::accessToken("u1", "a"), "r1", {2e9}, "u1", std::nullopt, "https://abc.example"));
    if (keeper) wiring.keeper = std::make_shared<JournalKeeper>(journal);
    wiring.fetch = [this](HTTPRequest request) -> Runtime::Task<std::expected<FetchAnswer, NetworkFailure>> {
      // Only requests that really reach the network function are noted, so an absence of "sent "
      // entries shows that nothing went out.
      journal.add("sent " + request.url.absoluteString());
      co_return FetchAnswer{HTTPResponseHead{}, "{}"};
    };
    wiring.wake = [this](std::function<void()> handler) -> TandryClient::Remover {
      journal.add("wake watched");
      // The handler is kept so that a test can play a wake itself, even after the client has gone.
      // The function returned below is how the client ends the watch.
      wakeHandler = std::move(handler);
      return [this] { journal.add("wake stopped"); };
    };
    // Called while the client is still being made, when the client member is empty, so it touches
    // the journal only.
    wiring.building = [this](Step step) { journal.add("step " + nameOf(step)); };
    auto configuration = *TandryConfiguration::make("https://abc.example/", "td_abc_c_0123", "TEAM.shared");
    client = *TandryClient::make(configuration, std::move(wiring));
  }
  Journal journal;
  std::function<void()> wakeHandler;
  std::shared_ptr<TandryClient> client;
};

}  // namespace

TEST(ClientConstruction, TakesEveryStepInItsOrder) {
  // The list is the same with and without the app's keeper: a keeper changes what a step does, not
  // which steps there are.
  for (bool keeper : {false, true}) {
    JournalledClient made(keeper);
    std::vector<std::string> expected;
    for (const auto& [step, name] : stepNames) expected.push_back(name);
    EXPECT_EQ(made.journal.steps(), expected) << "keeper " << keeper;
    // Making a client sends nothing.
    for (const auto& entry : made.journal.all()) EXPECT_FALSE(entry.starts_with("sent ")) << entry;
  }
}

TEST(ClientConstruction, EachCollaboratorIsTouchedInItsOwnStep) {
  using testing::ElementsAre;
  {
    JournalledClient made(false);
    // The store is read for the sign-in state and again for the console's owner, nowhere else.
    EXPECT_THAT(made.journal.stepsOf("store load"), ElementsAre("initial session", "console owner"));
    EXPECT_TRUE(made.journal.stepsOf("store clear").empty());
    // The configuration item is written for the application's other processes.
    EXPECT_THAT(made.journal.stepsOf("item add configuration"), ElementsAre("shared configuration"));
    EXPECT_THAT(made.journal.stepsOf("wake watched"), ElementsAre("socket wake"));
    // The console belongs to the stored user, as a hash.
    EXPECT_TRUE(made.client->console()->owner().has_value());
    // The owner must be there but must not be the plain user id.
    EXPECT_NE(made.client->console()->owner(), "u1");
    EXPECT_EQ(made.client->debug()->client(), made.client);
    EXPECT_EQ(made.client->signInParts().initial->userId(), "u1");
    // The sign-in state shows the stored session before anything is asked of the service.
    EXPECT_TRUE(made.client->auth()->state()->isSignedIn());
    EXPECT_EQ(made.client->auth()->state()->userId(), "u1");
  }
  {
    // With the app's keeper the SDK's own store is cleared when the store is chosen, and the
    // sessions read later are the keeper's.
    JournalledClient made(true);
    EXPECT_THAT(made.journal.stepsOf("store clear"), ElementsAre("session store"));
    EXPECT_TRUE(made.journal.stepsOf("store load").empty());
    // The SDK store still holds a session for u1, so the user id "app" checked below can only have
    // come from the keeper.
    EXPECT_THAT(made.journal.stepsOf("keeper current"), ElementsAre("initial session", "console owner"));
    EXPECT_EQ(made.client->signInParts().initial->userId(), "app");
  }
}

TEST(ClientConstruction, TheWakeWatchLivesWithTheClient) {
  // Held on the heap so that the client can be dropped on its own while the journal and the kept
  // handler live on.
  auto made = std::make_unique<JournalledClient>(false);
  ASSERT_TRUE(made->wakeHandler);
  // A wake after the client went probes nothing and does not fail.
  auto handler = made->wakeHandler;
  handler();
  // Entries up to here are left out of the search below, so "wake stopped" counts only if it came
  // after the client was let go.
  const auto before = made->journal.all().size();
  made->client.reset();
  // The client's going stops the watch (the consent service may still finish its start meanwhile).
  const auto after = made->journal.all();
  EXPECT_NE(std::find(after.begin() + static_cast<std::ptrdiff_t>(before), after.end(), "wake stopped"), after.end());
  handler();
}

// The same items serve both rounds; the only difference between them is the group in the
// configuration, which decides the kind of storage.
TEST(ClientConstruction, ConsentIsKeptInTheKeychainOnlyWithAGroup) {
  auto items = std::make_shared<MemorySecureStore>();
  for (bool group : {false, true}) {
    TandryClient::Wiring wiring;
    wiring.main = Testing::idleExecutor();
    wiring.secureItems = items;
    wiring.sessionStorage = TandryClient::SessionStorage::memory;
    auto configuration = *TandryConfiguration::make("https://abc.example", "td_abc_c_0123",
                                                    group ? std::optional<std::string>("TEAM.shared") : std::nullopt);
    auto client = *TandryClient::make(configuration, wiring);
    // The cast gives null for any other kind of storage, and that null is what tells the two
    // rounds apart.
    auto* keychain = dynamic_cast<KeychainConsentStorage*>(client->consent()->deps().storage.get());
    EXPECT_EQ(keychain != nullptr, group);
    if (keychain) {
      EXPECT_EQ(keychain->place.group, "TEAM.shared");
    } else {
      EXPECT_TRUE(dynamic_cast<DefaultsConsentStorage*>(client->consent()->deps().storage.get()));
    }
    // Memory storage keeps social sign-ins under way in memory whatever the group.
    EXPECT_FALSE(client->signInParts().transactionsPlace.has_value());
    EXPECT_TRUE(client->signInParts().transactions);
  }
}

namespace {

// Plays the application and its extension at once: both are made from this wiring and so share one
// set of items, through which a session started by the client becomes visible to the extension.
struct Extension {
  Extension() {
    wiring.main = Testing::idleExecutor();
    wiring.secureItems = items;
    wiring.signing = MacSigning::make("TEAM.app.corvane.mac", {"TEAM.shared"}, "app.corvane.mac");
  }
  HTTPTransport::Fetch fetch() {
    // Given only to extension sessions and not to the wiring, so sent holds no request of the
    // application's own client. The closure keeps this object's address, so transports made with
    // it must not outlive it.
    return [this](HTTPRequest request) -> Runtime::Task<std::expected<FetchAnswer, NetworkFailure>> {
      sent.withLock([&](auto& kept) { kept.push_back(request); });
      HTTPResponseHead head;
      head.status = 200;
      co_return FetchAnswer{head, "{}"};
    };
  }
  std::optional<TandryClient::ExtensionSession> session(const TandryConfiguration& configuration) {
    // Stays empty when the extension is given no session, which the tests take as the answer
    // "nothing to act for".
    std::optional<TandryClient::ExtensionSession> answer;
    runTask([&]() -> Runtime::Task<void> {
      auto reading = TandryClient::extensionSession(configuration, fetch(), wiring);
      answer = co_await std::move(reading);
    });
    return answer;
  }
  void signIn(TandryClient& client, const std::string& user) {
    runTask([&]() -> Runtime::Task<void> {
      // The user's name goes into both tokens, so a second sign-in with another name replaces the
      // session with one that is clearly someone else's.
      TokenPair tokens{Testing::accessToken(user, "a"), "refresh-" + user, 3600, std::nullopt};
      std::optional<JSONValue> record;
      auto started = co_await client.session()->start(tokens, record, AuthEvent::signedIn);
      EXPECT_TRUE(started);
    });
  }
  std::shared_ptr<MemorySecureStore> items = std::make_shared<MemorySecureStore>();
  TandryClient::Wiring wiring;
  Locked<std::vector<HTTPRequest>> sent;
};

// The default group is the one the signing in Extension lists; passing nullopt gives a
// configuration that names no group.
TandryConfiguration grouped(std::optional<std::string> group = "TEAM.shared") {
  return *TandryConfiguration::make("https://abc.example/", "td_abc_c_0123", std::move(group));
}

std::expected<TandryReply, TandryError> sendGet(TandryTransport& transport) {
  // The call asks for both the API key and the user's token, which is why a sent request has to
  // carry the apikey and Authorization headers together.
  auto call =
      TandryCall("GetThing", "GET", "/thing", {{"ApiKeyAuth", "userJWT"}}, {{200, TandryAnswerKind::json}}, false);
  std::expected<TandryReply, TandryError> answer = std::unexpected(TandryError{});
  runTask([&]() -> Runtime::Task<void> { answer = co_await transport.send(call); });
  return answer;
}

}  // namespace

// Goes through three states: a group but no session, a session but no group, and both. Only the
// last gives an extension session.
TEST(ExtensionSession, AnswersNothingWithoutAGroupOrASession) {
  Extension extension;
  auto client = *TandryClient::make(grouped(), extension.wiring);
  EXPECT_FALSE(extension.session(grouped()));
  extension.signIn(*client, "u1");
  // The application's session is there, but without the group the extension cannot reach it.
  EXPECT_FALSE(extension.session(grouped(std::nullopt)));
  EXPECT_TRUE(extension.session(grouped()));
}

// The extension session stays bound to the user it was opened for. Once u2 has signed in, signedIn
// reports u2, but the transport refuses to send for u1 rather than quietly switching users.
TEST(ExtensionSession, SendsForTheApplicationsUserUntilAnotherSignsIn) {
  Extension extension;
  auto client = *TandryClient::make(grouped(), extension.wiring);
  extension.signIn(*client, "u1");
  auto session = extension.session(grouped());
  ASSERT_TRUE(session);
  EXPECT_EQ(session->user, "u1");
  ASSERT_TRUE(sendGet(*session->transport));
  auto first = extension.sent.withLock([](const auto& kept) { return kept.back(); });
  EXPECT_EQ(first.headers.get("Authorization"), "Bearer " + Testing::accessToken("u1", "a"));
  EXPECT_EQ(first.headers.get("apikey"), "td_abc_c_0123");

  extension.signIn(*client, "u2");
  std::optional<std::string> now;
  runTask([&]() -> Runtime::Task<void> { now = co_await session->signedIn(); });
  EXPECT_EQ(now, "u2");
  // The count is taken just before the refused call and compared after it, which shows that the
  // refusal came before anything was sent.
  const auto before = extension.sent.withLock([](const auto& kept) { return kept.size(); });
  auto refused = sendGet(*session->transport);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "session_changed");
  EXPECT_THAT(refused.error().message, testing::HasSubstr("the session is no longer u1's"));
  EXPECT_EQ(extension.sent.withLock([](const auto& kept) { return kept.size(); }), before);
}
