/*
 * Tests that the observable sign-in state follows the session manager, notifies only for
 * properties that changed, and reads a missing user's profile no more often than needed. Each test
 * makes the state, makes it follow the manager, then starts or ends sessions and drains the main
 * executor before checking counts. Profile reads wait on a stream the test feeds, so a read stays
 * under way until the test answers it.
 */
#include "Tandry/Auth/AuthState.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Session/MemorySessionStore.hpp"
#include "Tandry/SignIn/SessionStarter.hpp"
#include "support/RunTask.hpp"
#include "support/SignInParts.hpp"
#include "support/Tokens.hpp"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <map>

namespace Tandry {
namespace {

using Testing::runTask;

JSONValue userValue(const std::string& id) {
  return *JSONValue::from(nlohmann::json{{"created_at", "2026-01-01T00:00:00Z"},
                                         {"email", id + "@example.com"},
                                         {"email_verified", true},
                                         {"id", id},
                                         {"is_anonymous", false},
                                         {"roles", nlohmann::json::array()}});
}

// The state on a main executor of the test's own, which runs only when the test drains it.
class AuthStateTest : public ::testing::Test {
 protected:
  void SetUp() override { manager = Testing::memoryManager(store); }

  // Observers are attached before follow(), so a notification caused by the manager's first state
  // is counted too.
  void make(const std::optional<Session>& stored) {
    state = AuthState::make(stored, main.get_executor());
    for (auto property : {AuthState::Property::session, AuthState::Property::user, AuthState::Property::isSignedIn,
                          AuthState::Property::userId, AuthState::Property::sessionEndReason})
      state->observe(property, [this, property] {
        EXPECT_TRUE(main.get_executor().running_in_this_thread()) << "changes are made on the main executor";
        ++notified[property];
      });
  }
  void follow() {
    state->follow(manager, [this]() -> Runtime::Task<bool> {
      // Counted before the wait, so a read that is still unanswered shows in the count. A stream
      // that ends counts as finding no user.
      ++reads;
      auto answer = co_await answers.first.next();
      co_return answer.value_or(false);
    });
    drain();
  }
  // Runs what the manager handed the main executor so far.
  void drain() {
    // One poll would miss work posted after it, so the rounds leave at least 100 ms for it to
    // arrive. A poll that runs out of work stops the context, and without restart() the later
    // polls would run nothing.
    for (int i = 0; i < 50; ++i) {
      main.restart();
      main.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // A different tag gives the same user new tokens: "u1" with tag "2" has the refresh token
  // "refresh-u12". Passing no user is what makes the state read the profile.
  void start(const std::string& id, std::optional<JSONValue> user, const std::string& tag = "1") {
    TokenPair pair{Testing::accessToken(id, tag), "refresh-" + id + tag, 3600, std::nullopt};
    runTask([&]() -> Runtime::Task<void> { co_await manager->start(pair, user, AuthEvent::signedIn); });
    drain();
  }
  void end(AuthEvent event, std::optional<SessionEndReason> reason) {
    runTask([&]() -> Runtime::Task<void> { co_await manager->end(event, reason); });
    drain();
  }
  // Looking up a property adds a zero entry for it, so a test that checks notified.empty() must do
  // so before calling this.
  int told(AuthState::Property property) { return notified[property]; }

  std::shared_ptr<MemorySessionStore> store = std::make_shared<MemorySessionStore>();
  std::shared_ptr<SessionManager> manager;
  // Declared before the state that is built on its executor, so it is destroyed after it.
  boost::asio::io_context main;
  std::shared_ptr<AuthState> state;
  std::map<AuthState::Property, int> notified;
  int reads = 0;
  // The profile read awaits the first half; tests answer it by yielding to the second.
  std::pair<Runtime::AsyncStream<bool>, Runtime::AsyncStream<bool>::Continuation> answers =
      Runtime::AsyncStream<bool>::make();
};

TEST_F(AuthStateTest, AStoredSessionShowsAtOnceAndItsEqualReportNotifiesNothing) {
  Session stored(Testing::accessToken("u1", "1"), "refresh-u1", Date{1'900'003'600}, "u1", userValue("u1"),
                 "https://demo.tandry.dev");
  // The manager shares this store, so the session has to be in it before follow() for the
  // manager's first state to match the one given to make().
  ASSERT_TRUE(store->store(stored));
  make(stored);
  EXPECT_TRUE(state->isSignedIn());
  EXPECT_EQ(state->user()->id, "u1");
  EXPECT_EQ(state->userId(), "u1");
  follow();
  EXPECT_TRUE(notified.empty()) << "the manager's first state equals what was shown";
  EXPECT_EQ(reads, 0);
}

TEST_F(AuthStateTest, ChangesNotifyOnlyThePropertiesThatChanged) {
  make(std::nullopt);
  follow();
  start("u1", userValue("u1"));
  EXPECT_TRUE(state->isSignedIn());
  EXPECT_EQ(state->user()->email, "u1@example.com");
  EXPECT_EQ(told(AuthState::Property::isSignedIn), 1);
  EXPECT_EQ(told(AuthState::Property::userId), 1);

  // New tokens for the same user: only the session changes.
  start("u1", userValue("u1"), "2");
  EXPECT_EQ(told(AuthState::Property::session), 2);
  EXPECT_EQ(told(AuthState::Property::isSignedIn), 1);
  EXPECT_EQ(told(AuthState::Property::userId), 1);
  EXPECT_EQ(told(AuthState::Property::user), 1);

  end(AuthEvent::sessionExpired, SessionEndReason::revoked);
  EXPECT_FALSE(state->isSignedIn());
  EXPECT_FALSE(state->user());
  EXPECT_EQ(state->sessionEndReason(), SessionEndReason::revoked);
  EXPECT_EQ(told(AuthState::Property::sessionEndReason), 1);

  start("u2", userValue("u2"));
  end(AuthEvent::signedOut, std::nullopt);
  EXPECT_EQ(state->sessionEndReason(), std::nullopt) << "a sign-out leaves no reason";
  // Two sign-ins and two ends make four changes; the token renewal in between adds none.
  EXPECT_EQ(told(AuthState::Property::isSignedIn), 4);
  EXPECT_EQ(reads, 0) << "every session had its user";
}

TEST_F(AuthStateTest, TheProfileIsReadOncePerUserUnlessAReadFoundNone) {
  make(std::nullopt);
  follow();
  start("u1", std::nullopt);
  EXPECT_EQ(reads, 1);
  start("u1", std::nullopt, "2");
  EXPECT_EQ(reads, 1) << "a read for this user is under way";

  // Answers the first read with no user found. The drain lets that result land before the next
  // session change, which may then ask again.
  answers.second.yield(false);
  drain();
  start("u1", std::nullopt, "3");
  EXPECT_EQ(reads, 2) << "the read found none, so the next change asks again";

  answers.second.yield(true);
  drain();
  end(AuthEvent::signedOut, std::nullopt);
  // The found user is remembered across the sign-out, so new tokens for the same id start no read,
  // while another id does.
  start("u1", std::nullopt, "4");
  EXPECT_EQ(reads, 2) << "signed in again as the same user: the earlier read found the user";

  start("u2", std::nullopt);
  EXPECT_EQ(reads, 3);
  answers.second.yield(true);
  drain();
}

TEST_F(AuthStateTest, AUserStoredLaterFillsTheUser) {
  make(std::nullopt);
  follow();
  start("u1", std::nullopt);
  EXPECT_FALSE(state->user());
  // The update is passed along with the session it belongs to, taken while the profile read is
  // still waiting.
  const std::optional<Session> held = state->session();
  runTask([&]() -> Runtime::Task<void> { co_await manager->updateUser(userValue("u1"), held); });
  drain();
  ASSERT_TRUE(state->user());
  EXPECT_EQ(state->user()->id, "u1");
  EXPECT_EQ(told(AuthState::Property::user), 1);
  // The user arrived through the manager with the read unanswered; answering it now lets that read
  // finish before the fixture goes away.
  answers.second.yield(true);
  drain();
}

}  // namespace
}  // namespace Tandry
