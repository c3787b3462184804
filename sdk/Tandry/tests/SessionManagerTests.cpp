/*
 * Runs a SessionManager through sign-in, syncing, refresh, renewal and sign-out against an
 * in-memory store, scripted refresh answers and a virtual clock. The fixture wires these together:
 * the manager's refresh callback records the spent token and its time, and a listener records what
 * the manager announces. Tests play the other process by assigning the store's held session
 * directly, then force a sync. Times are compared exactly, so work has to go through the fixture's
 * run helper, where waiting is done by sleeping on the virtual clock. A test that loops over cases
 * builds a new store and manager for those that need a clean start.
 */
#include "Tandry/Runtime/SeededRandom.hpp"
#include "Tandry/Session/SessionManager.hpp"
#include "Tandry/Session/TandrySessionEnded.hpp"
#include "Tandry/Runtime/SystemLog.hpp"
#include "support/Tokens.hpp"
#include "support/VirtualTime.hpp"

#include <gmock/gmock.h>

#include <boost/asio/io_context.hpp>

using namespace Tandry;
using testing::ElementsAre;

namespace {


// The tag ends up in both tokens, so a test can tell sessions apart by refresh token alone: tag
// "b" gives "refresh-b". The expiry is absolute seconds, not a lifetime, so 0 is long past.
Session stored(const std::string& user, const std::string& tag, double expiresAt,
               std::optional<JSONValue> record = std::nullopt) {
  return Session(Testing::accessToken(user, tag), "refresh-" + tag, Date{expiresAt}, user, std::move(record), "https://proj");
}

// Builds the error a refresh or a store write fails with. The optional reason goes into the JSON
// body, next to the code, and without one the body stays unset.
TandryError refusal(int status, std::string code, std::optional<std::string> reason = std::nullopt) {
  TandryError error;
  error.op = "RefreshToken";
  error.status = status;
  error.code = std::move(code);
  error.message = "RefreshToken: refused";
  if (reason) error.body = JSONValue::object({{"reason", JSONValue::string(*reason)}});
  return error;
}

// A store another process shares: writes may be made to fail and reads to throw, and every call
// is counted.
class SharedStore final : public SessionStore {
 public:
  // An unreadable store is an error, while an empty one is a successful load of nothing; the
  // manager has to treat the two differently. The count goes up in both cases.
  std::expected<std::optional<Session>, KeychainUnreadable> load() override {
    ++loads;
    if (unreadable) return std::unexpected(KeychainUnreadable{-25308});
    return held;
  }
  bool save(const Session& session) override {
    ++writes;
    if (failWrites) return false;
    held = session;
    return true;
  }
  bool clear() override {
    ++writes;
    if (failWrites) return false;
    held.reset();
    return true;
  }
  // Two switches fail this in different ways: refuse returns an error before anything is written
  // or counted, while failWrites lets save count the attempt and comes back as a plain false.
  std::expected<bool, TandryError> store(const Session& session) override {
    if (refuse) return std::unexpected(refusal(0, "keychain_unavailable"));
    return save(session);
  }

  std::optional<Session> held;
  bool unreadable = false;
  bool failWrites = false;
  bool refuse = false;
  int loads = 0;
  int writes = 0;
};

// One announcement as the listener heard it, with the session cut down to its user id. The flag is
// true for a change made through this manager and false for one taken over from the store.
struct Told {
  AuthEvent event;
  std::optional<std::string> userId;
  bool local;
  friend bool operator==(const Told&, const Told&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. An event
// without a session prints "-" in place of the user.
void PrintTo(const Told& told, std::ostream* out) {
  *out << static_cast<int>(told.event) << "/" << told.userId.value_or("-") << (told.local ? "/local" : "/adopted");
}

class SessionManagerTest : public testing::Test {
 protected:
  using Answer = std::expected<TokenPair, SessionFailure>;

  using Rejects = SessionManager::IsRejected;

  void SetUp() override {
    // The sink captures this fixture, so TearDown has to put the previous sink back before the
    // fixture is destroyed; otherwise a later log line would write into a dead object.
    previousSink = SystemLog::setSink([this](SystemLog::Level, std::string_view category, std::string_view message) {
      logged.push_back(std::string(category) + ": " + std::string(message));
    });
    fresh();
  }
  void TearDown() override { SystemLog::setSink(previousSink); }

  // A new manager over an empty store, with nothing recorded yet.
  void fresh(Rejects rejects = [](const SessionFailure& failure) {
    // With this default only a 401 counts as a rejection that ends the session. Other errors, such
    // as a 503, leave it in place.
    auto error = failure.tandryError();
    return error && error->status == 401;
  }) {
    // The store is replaced before the manager is built because the manager is handed this
    // pointer. The clock, serviceDelay, issued and logged are not reset, so a test that loops over
    // cases has to allow for what earlier cases left there.
    store = std::make_shared<SharedStore>();
    answers.clear();
    spentTokens.clear();
    refreshedAt.clear();
    told.clear();
    // The random source gets the same seed for each manager, so the spread in the retry delays is
    // repeatable.
    manager = SessionManager::make({store, [this](std::string spent) { return answerRefresh(std::move(spent)); },
                                    std::move(rejects), "https://proj", time.clock(), time.sleeper(), 15,
                                    context.get_executor(), std::make_shared<Runtime::SeededRandom>(3)});
    manager->addListener([this](AuthEvent event, const std::optional<Session>& session, bool local) {
      told.push_back({event, session ? std::optional(session->userId()) : std::nullopt, local});
    });
  }

  // The token is taken by value because the coroutine outlives the call that started it. The time
  // is noted before the sleep, so refreshedAt holds when a request began, not when it was
  // answered.
  Runtime::Task<Answer> answerRefresh(std::string spent) {
    spentTokens.push_back(spent);
    refreshedAt.push_back(time.seconds());
    co_await time.sleep(serviceDelay);
    if (!answers.empty()) {
      auto answer = answers.front();
      // The last scripted answer is never removed and repeats from then on. With two answers, the
      // first request gets the first and each later one gets the second; with a single 503, every
      // request fails.
      if (answers.size() > 1) answers.erase(answers.begin());
      co_return answer;
    }
    // Without scripted answers each request gets a new numbered pair for u1, beginning with
    // "refresh-r1", whichever token was spent.
    ++issued;
    co_return TokenPair{Testing::accessToken("u1", "r" + std::to_string(issued)), "refresh-r" + std::to_string(issued), 3600,
                        std::nullopt};
  }

  template <class F>
  void run(F work) {
    time.run(context, std::move(work));
  }

  // Signs u1 in with a session whose access token lives `seconds`.
  Session signIn(std::int64_t seconds = 3600, const std::string& user = "u1", const std::string& tag = "a") {
    std::optional<Session> session;
    run([&]() -> Runtime::Task<void> {
      TokenPair tokens{Testing::accessToken(user, tag), "refresh-" + tag, seconds, std::nullopt};
      std::optional<JSONValue> record;
      auto started = co_await manager->start(tokens, record, AuthEvent::signedIn);
      session = *started;
    });
    // The sign-in's own event is dropped here, so tests compare only what happens afterwards. The
    // store's write count is not reset; a test that cares takes its own starting value.
    told.clear();
    return *session;
  }

  boost::asio::io_context context;
  Testing::VirtualTime time;
  std::shared_ptr<SharedStore> store = std::make_shared<SharedStore>();
  std::vector<Answer> answers;
  // Virtual seconds between a refresh request and its answer. Tests raise it to act while a
  // request is running or to outlast the callers' wait.
  double serviceDelay = 1;
  int issued = 0;
  std::vector<std::string> spentTokens;
  std::vector<double> refreshedAt;
  std::vector<Told> told;
  std::shared_ptr<SessionManager> manager;
  std::vector<std::string> logged;
  SystemLog::Sink previousSink;
};

}  // namespace

// An absolute expiry wins over expiresIn: the fifth case has expiresIn 3600 but an expiry 100 s
// ago, and gets a lifetime of 0. The result is then held between now and thirty days, 30 * 86400 =
// 2592000 s, so 10,000,000 s is cut down and -5 is raised to 0.
TEST_F(SessionManagerTest, SessionsGetTheirExpiryFromTheAnswerCappedAtThirtyDays) {
  const double start = time.seconds();
  const struct {
    const char* name;
    std::int64_t expiresIn;
    std::optional<double> expiresAt;
    double lifetime;
  } cases[] = {
      {"an hour", 3600, std::nullopt, 3600},
      {"zero", 0, std::nullopt, 0},
      {"negative", -5, std::nullopt, 0},
      {"capped", 10'000'000, std::nullopt, 2592000},
      {"an absolute expiry in the past", 3600, start - 100, 0},
      {"an absolute expiry forty days ahead", 0, start + 40 * 86400.0, 2592000},
  };
  for (const auto& c : cases) {
    run([&]() -> Runtime::Task<void> {
      TokenPair tokens{Testing::accessToken("u1", "x"), "refresh-x", c.expiresIn,
                       c.expiresAt ? std::optional(Date{*c.expiresAt}) : std::nullopt};
      std::optional<JSONValue> record;
      auto session = co_await manager->start(tokens, record, AuthEvent::signedIn);
      // The exact comparison works for all cases because starting a session takes no virtual time,
      // so the clock still stands at the start value.
      EXPECT_EQ(session->expiresAt().secondsSince1970, start + c.lifetime) << c.name;
      EXPECT_EQ(session->userId(), "u1");
      EXPECT_EQ(session->project(), "https://proj");
    });
  }
}

TEST_F(SessionManagerTest, LoadsOnFirstUseAndRetriesAFailedLoad) {
  store->held = stored("u1", "a", time.seconds() + 3600);
  store->unreadable = true;
  // Before anything is learned the caller's thread never reads the store; it hears "nobody".
  EXPECT_EQ(manager->userIdNow(), std::nullopt);
  EXPECT_EQ(store->loads, 0);
  run([&]() -> Runtime::Task<void> {
    auto seen1 = co_await manager->currentSession(false);
    EXPECT_EQ(seen1, std::nullopt);
    store->unreadable = false;
    // A failed load must not be remembered as an empty store. This unforced call therefore reads
    // again and finds the session.
    auto session = co_await manager->currentSession(false);
    EXPECT_EQ(session, store->held);
  });
  EXPECT_EQ(manager->userIdNow(), "u1");
  EXPECT_TRUE(told.empty()) << "loading is not a change";
}

TEST_F(SessionManagerTest, UnforcedSyncsReadTheStoreAtMostOnceASecond) {
  run([&]() -> Runtime::Task<void> { co_await manager->loadIfNeeded(); });
  // Taken after the first load, which is not counted but does start the one-second window. The
  // syncs at 0 s and 0.5 s are skipped, the one at 1.1 s reads, and the forced one right after it
  // reads regardless: two reads.
  const int before = store->loads;
  run([&]() -> Runtime::Task<void> {
    co_await manager->syncWithStore(false);
    co_await time.sleep(0.5);
    co_await manager->syncWithStore(false);
    co_await time.sleep(0.6);
    co_await manager->syncWithStore(false);
    co_await manager->syncWithStore(true);
  });
  EXPECT_EQ(store->loads - before, 2) << "one unforced read after a second, one forced";
}

// Tokens for the same user are adopted only if they expire later than those held: later + 1
// replaces them, later - 1 is ignored. Equal tokens are no change even when their expiry differs.
// A different user is announced as a sign-out followed by a sign-in, in that order.
TEST_F(SessionManagerTest, SyncingAdoptsWhatAnotherProcessStored) {
  const double later = 1e10;
  const JSONValue profile = JSONValue::object({{"name", JSONValue::string("Ada")}});
  const struct {
    const char* name;
    std::optional<Session> held;
    std::optional<Session> disk;
    std::vector<Told> told;
    std::optional<std::string> refreshAfter;
  } cases[] = {
      {"both empty", std::nullopt, std::nullopt, {}, std::nullopt},
      {"signed in elsewhere",
       std::nullopt,
       stored("u1", "b", later),
       {{AuthEvent::signedIn, "u1", false}},
       "refresh-b"},
      {"signed out elsewhere",
       stored("u1", "a", later),
       std::nullopt,
       {{AuthEvent::signedOut, std::nullopt, false}},
       std::nullopt},
      {"refreshed elsewhere",
       stored("u1", "a", later, profile),
       stored("u1", "b", later + 1),
       {{AuthEvent::tokenRefreshed, "u1", false}},
       "refresh-b"},
      {"an older refresh elsewhere", stored("u1", "a", later), stored("u1", "b", later - 1), {}, "refresh-a"},
      {"the same tokens", stored("u1", "a", later), stored("u1", "a", later + 5), {}, "refresh-a"},
      {"another user",
       stored("u1", "a", later),
       stored("u2", "b", later),
       {{AuthEvent::signedOut, std::nullopt, false}, {AuthEvent::signedIn, "u2", false}},
       "refresh-b"},
  };
  for (const auto& c : cases) {
    fresh();
    store->held = c.held;
    run([&]() -> Runtime::Task<void> {
      co_await manager->loadIfNeeded();
      // The manager has already loaded the held session, so swapping the store's content now looks
      // like a write by another process.
      store->held = c.disk;
      auto session = co_await manager->currentSession(true);
      EXPECT_EQ(session ? std::optional(session->refreshToken()) : std::nullopt, c.refreshAfter) << c.name;
      // The session on disk carries no user record in this case, so the profile can only have come
      // from the session held before the sync.
      if (session && c.held && c.held->user()) { EXPECT_EQ(session->user(), profile) << c.name << ": the user is kept"; }
    });
    EXPECT_EQ(told, c.told) << c.name;
  }
}

TEST_F(SessionManagerTest, AFailedWriteIsOwedUntilTheStoreShowsAnotherWriter) {
  signIn();
  store->failWrites = true;
  // A step-up whose write fails still holds; the debt is retried while the store is unchanged.
  run([&]() -> Runtime::Task<void> {
    auto stepped = co_await manager->stepUp(Testing::accessToken("u1", "stepped"), 3600);
    EXPECT_TRUE(stepped);
    // Writing works again before the sync, so the owed session can reach the store, which still
    // holds what the manager last saw there.
    store->failWrites = false;
    co_await manager->syncWithStore(true);
  });
  EXPECT_EQ(store->held->accessToken(), Testing::accessToken("u1", "stepped"));
  EXPECT_EQ(told, (std::vector<Told>{{AuthEvent::tokenRefreshed, "u1", true}})) << "the retried write tells nobody";

  // Another process writes first: the debt lapses and its session is adopted.
  store->failWrites = true;
  told.clear();
  run([&]() -> Runtime::Task<void> {
    co_await manager->stepUp(Testing::accessToken("u1", "again"), 3600);
    // Writes are allowed again on purpose: if the manager still tried to pay its debt, the write
    // would succeed and replace the other process's session, which the last check would notice.
    store->failWrites = false;
    store->held = stored("u1", "elsewhere", time.seconds() + 7200);
    auto session = co_await manager->currentSession(true);
    EXPECT_EQ(session->refreshToken(), "refresh-elsewhere");
  });
  EXPECT_EQ(store->held->refreshToken(), "refresh-elsewhere");
}

// The failed clear leaves the manager signed out but owing a write. What the store shows next
// decides: new tokens for u1 are still covered by the sign-out and get cleared, while u2 is
// someone else's sign-in and is adopted.
TEST_F(SessionManagerTest, APendingSignOutClearsTheSameUserOnlyAndYieldsToAnother) {
  for (const bool sameUser : {true, false}) {
    fresh();
    signIn();
    store->failWrites = true;
    run([&]() -> Runtime::Task<void> { co_await manager->end(AuthEvent::signedOut, std::nullopt); });
    store->failWrites = false;
    store->held = stored(sameUser ? "u1" : "u2", "other", time.seconds() + 3600);
    std::optional<Session> session;
    run([&]() -> Runtime::Task<void> { session = co_await manager->currentSession(true); });
    if (sameUser) {
      EXPECT_EQ(store->held, std::nullopt) << "the owed sign-out is written again";
      EXPECT_EQ(session, std::nullopt);
    } else {
      EXPECT_EQ(store->held->userId(), "u2");
      EXPECT_EQ(session->userId(), "u2");
    }
  }
}

// A sign-out is meant for the user, so it clears the store even if that user's tokens have changed
// there. An expiry concerns only the tokens that expired, so newer ones for the same user survive
// it. Another user's session is left alone either way.
TEST_F(SessionManagerTest, EndingClearsTheStoreOnlyWhileItHoldsThisSession) {
  const struct {
    const char* name;
    bool held;
    AuthEvent event;
    std::optional<Session> disk;
    bool cleared;
    std::vector<Told> told;
  } cases[] = {
      {"sign-out, same user with other tokens",
       true,
       AuthEvent::signedOut,
       stored("u1", "other", 1e10),
       true,
       {{AuthEvent::signedOut, std::nullopt, true}}},
      {"expiry, same user with other tokens",
       true,
       AuthEvent::sessionExpired,
       stored("u1", "other", 1e10),
       false,
       {{AuthEvent::sessionExpired, std::nullopt, true}}},
      {"sign-out, another user",
       true,
       AuthEvent::signedOut,
       stored("u2", "other", 1e10),
       false,
       {{AuthEvent::signedOut, std::nullopt, true}}},
      {"nothing held, a session stored elsewhere", false, AuthEvent::signedOut, stored("u2", "other", 1e10), false, {}},
  };
  for (const auto& c : cases) {
    fresh();
    if (c.held) signIn();
    run([&]() -> Runtime::Task<void> {
      // In the last case this lets the manager learn that nobody is signed in before the store is
      // filled. Loading later would make u2 the held session, and the sign-out would then apply to
      // it.
      co_await manager->loadIfNeeded();
      store->held = c.disk;
      co_await manager->end(c.event, std::nullopt);
      auto seen2 = co_await manager->currentSession(true);
      EXPECT_EQ(seen2, c.cleared || !c.disk ? std::nullopt : std::optional(*c.disk)) << c.name;
    });
    EXPECT_EQ(store->held.has_value(), !c.cleared) << c.name;
    // Syncing afterwards adopts what is left, so only the end's own event is compared.
    ASSERT_FALSE(told.empty() && !c.told.empty()) << c.name;
    // No case expects more than one event, so the check above, that told is not empty when
    // something is expected, is enough to keep this range inside the vector.
    EXPECT_EQ(std::vector<Told>(told.begin(), told.begin() + static_cast<long>(c.told.size())), c.told) << c.name;
  }
}

TEST_F(SessionManagerTest, ConcurrentRefreshesShareOneRequest) {
  // A lifetime of 0 means the access token has already expired, so every caller needs a refresh
  // rather than being given the held token.
  signIn(0);
  std::vector<std::string> tokens;
  run([&]() -> Runtime::Task<void> {
    std::vector<Runtime::TaskHandle> callers;
    int finished = 0;
    for (int i = 0; i < 10; ++i) {
      callers.push_back(Runtime::spawn(context.get_executor(), [&]() -> Runtime::Task<void> {
        auto fresh = co_await manager->freshSession();
        tokens.push_back(**fresh);
        ++finished;
      }));
    }
    while (finished < 10) co_await time.sleep(0.1);
  });
  EXPECT_EQ(spentTokens, std::vector<std::string>{"refresh-a"});
  EXPECT_EQ(tokens, std::vector<std::string>(10, Testing::accessToken("u1", "r1")));
  EXPECT_EQ(told, (std::vector<Told>{{AuthEvent::tokenRefreshed, "u1", true}}));
  EXPECT_EQ(store->held->refreshToken(), "refresh-r1");
}

// The end reason comes from the failure. The second and third cases share the code "invalid_token"
// and differ only in the body's reason, which takes precedence. A thrown TandrySessionEnded brings
// its own reason.
TEST_F(SessionManagerTest, ARefusedRefreshEndsTheSessionForEveryCaller) {
  const struct {
    const char* name;
    SessionFailure failure;
    SessionEndReason reason;
  } cases[] = {
      {"token expired", refusal(401, "token_expired"), SessionEndReason::expired},
      {"invalid token", refusal(401, "invalid_token"), SessionEndReason::revoked},
      {"banned", refusal(401, "invalid_token", "user_banned"), SessionEndReason::userBanned},
      {"the app ended it", std::make_exception_ptr(TandrySessionEnded(SessionEndReason::userDeleted)),
       SessionEndReason::userDeleted},
  };
  for (const auto& c : cases) {
    // Thrown exceptions count as rejections here as well. The fixture's default looks only at the
    // error status and would let the last case keep its session.
    fresh([](const SessionFailure& failure) {
      auto error = failure.tandryError();
      return (error && error->status == 401) || failure.thrown() != nullptr;
    });
    const Session held = signIn(0);
    answers = {std::unexpected(c.failure)};
    std::vector<std::string> failures;
    run([&]() -> Runtime::Task<void> {
      int finished = 0;
      for (int i = 0; i < 3; ++i) {
        Runtime::spawn(context.get_executor(), [&]() -> Runtime::Task<void> {
          auto refreshed = co_await manager->refresh();
          failures.push_back(refreshed.error().description());
          ++finished;
        });
      }
      while (finished < 3) co_await time.sleep(0.1);
      auto seen3 = co_await manager->endReason();
      EXPECT_EQ(seen3, c.reason) << c.name;
      // Another process writing the refused session back is never taken up.
      store->held = held;
      // The manager holds nobody at this point, so a forced sync would normally adopt a stored
      // session as a sign-in. It has to recognise the refused one to stay signed out.
      auto seen4 = co_await manager->currentSession(true);
      EXPECT_EQ(seen4, std::nullopt) << c.name;
    });
    EXPECT_EQ(failures, std::vector<std::string>(3, c.failure.description())) << c.name;
    EXPECT_EQ(spentTokens.size(), 1u) << c.name;
    EXPECT_EQ(told, (std::vector<Told>{{AuthEvent::sessionExpired, std::nullopt, true}})) << c.name;
  }
}

// A 503 is not a rejection, so the caller gets the error but the session stays, although its
// access token has expired, and listeners hear nothing.
TEST_F(SessionManagerTest, AFailedRefreshKeepsTheSession) {
  signIn(0);
  answers = {std::unexpected(refusal(503, "http_503"))};
  run([&]() -> Runtime::Task<void> {
    auto refreshed = co_await manager->refresh();
    EXPECT_EQ(refreshed.error().tandryError()->status, 503);
    auto seen5 = co_await manager->currentSession(false);
    EXPECT_TRUE(seen5.has_value());
  });
  EXPECT_TRUE(told.empty());
}

// The wait is counted per caller, not per request. The first starts at 0 s and gives up at 15 s;
// the second joins the same request at 10 s and gives up at 25 s. The request itself keeps running
// and is answered at 40 s.
TEST_F(SessionManagerTest, EachCallerWaitsFifteenSecondsAndALateAnswerIsAdopted) {
  signIn(0);
  serviceDelay = 40;
  const double start = time.seconds();
  std::vector<std::pair<double, std::string>> failed;
  run([&]() -> Runtime::Task<void> {
    int finished = 0;
    auto caller = [&]() -> Runtime::Task<void> {
      auto refreshed = co_await manager->refresh();
      failed.push_back({time.seconds() - start, refreshed.error().tandryError()->message});
      EXPECT_TRUE(refreshed.error().tandryError()->isNetworkError());
      ++finished;
    };
    Runtime::spawn(context.get_executor(), caller);
    co_await time.sleep(10);
    Runtime::spawn(context.get_executor(), caller);
    while (finished < 2) co_await time.sleep(0.5);
    // The loop ends at about 25 s, so this carries the clock to about 55 s, past the answer at 40
    // s. Without it the late adoption would not be seen.
    co_await time.sleep(30);
  });
  const std::string message = "the refresh did not answer within 15 s";
  EXPECT_THAT(failed, ElementsAre(std::pair{15.0, message}, std::pair{25.0, message}));
  EXPECT_EQ(spentTokens.size(), 1u);
  EXPECT_EQ(told, (std::vector<Told>{{AuthEvent::tokenRefreshed, "u1", true}})) << "the answer came after 40 s";
}

TEST_F(SessionManagerTest, SigningOutDuringARefreshWins) {
  signIn(0);
  serviceDelay = 5;
  std::optional<SessionFailure> failure;
  run([&]() -> Runtime::Task<void> {
    bool finished = false;
    Runtime::spawn(context.get_executor(), [&]() -> Runtime::Task<void> {
      auto refreshed = co_await manager->refresh();
      failure = refreshed.error();
      finished = true;
    });
    // The refresh needs 5 s, so ending the session after 1 s falls while the request is running.
    // Its answer then arrives for a session that is gone and must not be stored.
    co_await time.sleep(1);
    co_await manager->end(AuthEvent::signedOut, std::nullopt);
    while (!finished) co_await time.sleep(1);
    auto seen6 = co_await manager->currentSession(true);
    EXPECT_EQ(seen6, std::nullopt);
  });
  ASSERT_TRUE(failure && failure->sessionChanged());
  EXPECT_EQ(failure->sessionChanged()->description, "the session changed while it was refreshed");
  EXPECT_EQ(store->held, std::nullopt);
  EXPECT_EQ(told, (std::vector<Told>{{AuthEvent::signedOut, std::nullopt, true}}));
}

TEST_F(SessionManagerTest, ARefreshTakesWhatAnotherProcessAlreadyRefreshed) {
  const Session held = signIn(0);
  // The held session expires at once, and this one an hour later, so the refresh finds it in the
  // store, adopts it and spends no token. The event is therefore marked as not local.
  store->held = stored("u1", "elsewhere", held.expiresAt().secondsSince1970 + 3600);
  run([&]() -> Runtime::Task<void> {
    auto refreshed = co_await manager->refresh();
    EXPECT_EQ(refreshed->refreshToken(), "refresh-elsewhere");
  });
  EXPECT_TRUE(spentTokens.empty());
  EXPECT_EQ(told, (std::vector<Told>{{AuthEvent::tokenRefreshed, "u1", false}}));
}

// The store is checked before the request and again when the answer arrives. The first two cases
// fail at the first check, the other two only after the answer.
TEST_F(SessionManagerTest, RefreshesThatFindTheSessionChangedFail) {
  const struct {
    const char* name;
    std::optional<Session> diskBefore;  // written before the request
    std::optional<Session> diskDuring;  // written while the request runs
    std::string answerUser;
    std::string description;
  } cases[] = {
      {"signed out before", std::nullopt, std::nullopt, "u1", "signed out in another process"},
      {"another user before", stored("u2", "b", 1e10), std::nullopt, "u1", "another user signed in in another process"},
      {"another user's answer", stored("u1", "a", 0), stored("u1", "a", 0), "u2",
       "the renewal answered another user's session"},
      {"signed out during", stored("u1", "a", 0), std::nullopt, "u1",
       "the session changed in another process while it was refreshed"},
  };
  for (const auto& c : cases) {
    fresh();
    const Session held = signIn(0);
    // A u1 entry in the table only means "the session still held", so it is replaced by the real
    // one, whose tokens and expiry match the manager's. A u2 entry is stored as given, and none
    // empties the store.
    store->held = c.diskBefore ? std::optional(c.diskBefore->userId() == "u1" ? held : *c.diskBefore) : std::nullopt;
    answers = {TokenPair{Testing::accessToken(c.answerUser, "new"), "refresh-new", 3600, std::nullopt}};
    std::optional<SessionFailure> failure;
    run([&]() -> Runtime::Task<void> {
      Runtime::spawn(context.get_executor(), [&]() -> Runtime::Task<void> {
        auto refreshed = co_await manager->refresh();
        failure = refreshed.error();
      });
      // A request takes 1 s here, so the write at 0.5 s lands in the middle of it. In the first
      // two cases the refresh has already failed by then and the write makes no difference.
      co_await time.sleep(0.5);
      if (c.diskBefore) store->held = c.diskDuring ? std::optional(held) : std::nullopt;
      while (!failure) co_await time.sleep(0.5);
    });
    ASSERT_TRUE(failure->sessionChanged()) << c.name;
    EXPECT_EQ(failure->sessionChanged()->description, c.description) << c.name;
    EXPECT_NE(store->held ? store->held->refreshToken() : "", "refresh-new") << c.name << ": the answer is dropped";
  }
}

TEST_F(SessionManagerTest, AHandedBackPairIsKeptQuietlyForFifteenSeconds) {
  const Session held = signIn(0);
  // The first answer repeats the held tokens with no lifetime, the second is a real renewal. Both
  // are scripted in the order the requests will arrive.
  answers = {TokenPair{held.accessToken(), held.refreshToken(), 0, std::nullopt},
             TokenPair{Testing::accessToken("u1", "new"), "refresh-new", 3600, std::nullopt}};
  const int writes = store->writes;
  run([&]() -> Runtime::Task<void> {
    auto seen7 = co_await manager->freshSession();
    EXPECT_EQ(**seen7, held.accessToken());
    co_await time.sleep(10);
    auto seen8 = co_await manager->freshSession();
    EXPECT_EQ(**seen8, held.accessToken());
    EXPECT_EQ(spentTokens.size(), 1u) << "handed back 10 s ago: no new request";
    // The first answer came after 1 s and 10 s have passed since, so this makes 16 s, just beyond
    // the fifteen for which a handed-back pair is kept. The next call sends a request again.
    co_await time.sleep(6);
    co_await manager->freshSession();
  });
  EXPECT_EQ(spentTokens.size(), 2u);
  EXPECT_EQ(store->writes, writes + 1) << "only the second, real refresh is written";
}

// Starting a session needs the store to accept it first, unlike a step-up, where a failed write is
// merely owed. A refusal is returned to the caller, and the earlier user stays signed in without
// any event.
TEST_F(SessionManagerTest, StartingWithARefusingStoreChangesNothing) {
  const Session held = signIn();
  store->refuse = true;
  run([&]() -> Runtime::Task<void> {
    TokenPair tokens{Testing::accessToken("u2", "b"), "refresh-b", 3600, std::nullopt};
    std::optional<JSONValue> record;
    auto started = co_await manager->start(tokens, record, AuthEvent::signedIn);
    EXPECT_EQ(started.error().tandryError()->code, "keychain_unavailable");
    auto seen9 = co_await manager->currentSession(false);
    EXPECT_EQ(seen9, held);
  });
  EXPECT_TRUE(told.empty());
}

TEST_F(SessionManagerTest, StepUpAndUserUpdatesApplyToTheHeldUserOnly) {
  const Session held = signIn();
  const JSONValue profile = JSONValue::object({{"name", JSONValue::string("Ada")}});
  run([&]() -> Runtime::Task<void> {
    // The access token names u2 while u1 is held, so the step-up is refused. The update for a
    // stranger below is ignored without an error, and neither shows up in the events compared at
    // the end.
    auto other = co_await manager->stepUp(Testing::accessToken("u2", "s"), 600);
    EXPECT_EQ(other.error().sessionChanged()->description, "the session changed while it was stepped up");
    std::optional<Session> stranger = stored("u2", "z", 1e10);
    co_await manager->updateUser(profile, stranger);
    auto stepped = co_await manager->stepUp(Testing::accessToken("u1", "s"), 600);
    // A step-up replaces the access token and keeps the refresh token.
    EXPECT_EQ(stepped->refreshToken(), held.refreshToken());
    EXPECT_EQ(stepped->accessToken(), Testing::accessToken("u1", "s"));
    std::optional<Session> mine = *stepped;
    co_await manager->updateUser(profile, mine);
  });
  EXPECT_EQ(told, (std::vector<Told>{{AuthEvent::tokenRefreshed, "u1", true}, {AuthEvent::userUpdated, "u1", true}}));
  EXPECT_EQ(store->held->user(), profile);
}

// The delay is the larger of half the lifetime and the lifetime less 60 s, and not below zero. For
// 3600 s that is max(1800, 3540) = 3540, for 30 s max(15, -30) = 15, and for 0 s it is 0.
TEST_F(SessionManagerTest, RenewsInTheForegroundAtTheLaterOfHalfTimeAndAMinuteBefore) {
  const struct {
    const char* name;
    std::int64_t lifetime;
    double renewsAfter;
  } cases[] = {
      {"an hour", 3600, 3540},
      {"thirty seconds", 30, 15},
      {"already expired", 0, 0},
  };
  for (const auto& c : cases) {
    fresh();
    signIn(c.lifetime);
    const double start = time.seconds();
    run([&]() -> Runtime::Task<void> {
      co_await manager->setForeground(true);
      while (refreshedAt.empty()) co_await time.sleep(1);
    });
    // The request time was recorded when the refresh began, so the one-second polling above does
    // not blur this comparison.
    EXPECT_EQ(refreshedAt.front() - start, c.renewsAfter) << c.name;
    EXPECT_THAT(logged, testing::Contains("session: session renewal in " +
                                          std::to_string(static_cast<int>(c.renewsAfter)) + " s"))
        << c.name;
    logged.clear();
    // Renewal is stopped before the next case replaces the manager.
    run([&]() -> Runtime::Task<void> { co_await manager->setForeground(false); });
  }
}

TEST_F(SessionManagerTest, RenewalBacksOffAndAForegroundReturnStartsAgain) {
  signIn(120);
  answers = {std::unexpected(refusal(503, "http_503"))};
  run([&]() -> Runtime::Task<void> {
    co_await manager->setForeground(true);
    while (refreshedAt.size() < 7) co_await time.sleep(10);
  });
  // Waits after each failure double from one minute and stop growing at 960 s. Each may be spread
  // by up to a fifth, so the first can be anywhere from 48 to 72 s.
  const double expected[] = {60, 120, 240, 480, 960, 960};
  for (std::size_t i = 0; i < 6; ++i) {
    // Times are taken when a request starts, but the wait begins when its answer fails, so the
    // service's delay is taken off.
    const double gap = refreshedAt[i + 1] - refreshedAt[i] - serviceDelay;
    EXPECT_GE(gap, expected[i] * 0.8) << i;
    EXPECT_LE(gap, expected[i] * 1.2) << i;
  }
  // Leaving the foreground stops renewal; coming back forgets the failures.
  run([&]() -> Runtime::Task<void> { co_await manager->setForeground(false); });
  const auto made = refreshedAt.size();
  // The longest possible wait is 960 * 1.2 = 1152 s, so 5000 s would be enough to reveal a renewal
  // that was still scheduled.
  time.pass(context, 5000);
  EXPECT_EQ(refreshedAt.size(), made);
  run([&]() -> Runtime::Task<void> {
    co_await manager->setForeground(true);
    while (refreshedAt.size() < made + 2) co_await time.sleep(10);
  });
  const double gap = refreshedAt[made + 1] - refreshedAt[made] - serviceDelay;
  // This is the first step again, 60 s give or take a fifth. Had the failures been remembered, the
  // gap would be near 960 s.
  EXPECT_GE(gap, 48);
  EXPECT_LE(gap, 72);
}

TEST_F(SessionManagerTest, SignOutHooksRunInOrderOfName) {
  std::vector<std::string> ran;
  run([&]() -> Runtime::Task<void> {
    for (const std::string name : {"b", "a", "c"}) {
      // The name is captured by value because the loop variable is gone by the time the hooks run.
      SessionManager::SignOutHook hook = [&ran, name](Session) -> Runtime::Task<void> {
        ran.push_back(name);
        co_return;
      };
      co_await manager->setSignOutHook(name, hook);
    }
    // Setting a null hook removes the one registered under that name, so "c" does not run.
    co_await manager->setSignOutHook("c", nullptr);
    co_await manager->runSignOutHooks(stored("u1", "a", 1e10));
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
}
