#include "Tandry/Text/Base64.hpp"
#include "Tandry/Session/KeptSessionGuard.hpp"
#include "Tandry/Session/KeptSessionRefusal.hpp"
#include "Tandry/Session/KeptSessionStore.hpp"
#include "support/RunTask.hpp"
#include "support/SendThrough.hpp"

#include <gmock/gmock.h>

using namespace Tandry;

namespace {

const std::string keptByApp =
    "this client's session is the app's: the app signs in, signs out and renews it itself (TandrySessionKeeper)";
const std::string appUserToken = "h." + base64URLEncoded(R"({"sub":"app-user"})") + ".s";

class Keeper final : public TandrySessionKeeper {
 public:
  std::optional<TandryKeptSession> session;
  bool fails = false;
  int reads = 0;
  std::optional<TandryKeptSession> current() override {
    ++reads;
    if (fails) throw std::runtime_error("the app's store is unreadable");
    return session;
  }
  Runtime::Task<TandryKeptSession> renew(std::string) override { co_return *session; }
};

// Answers every call with 200 and keeps the op of each call it was given.
class Recorder final : public TandryTransport {
 public:
  Runtime::Task<std::expected<TandryReply, TandryError>> send(const TandryCall& call) override {
    ops.push_back(call.op());
    co_return TandryReply{200, {}, "{}"};
  }
  std::vector<std::string> ops;
};

using Testing::sendThrough;

}  // namespace

TEST(KeptSessionStore, HoldsTheAppsSessionForAtMostThirtyDays) {
  auto keeper = std::make_shared<Keeper>();
  const Date now{1'700'000'000};
  KeptSessionStore store(keeper, "proj", [now] { return now; });
  EXPECT_EQ(*store.load(), std::nullopt);
  const struct {
    const char* name;
    double expiresIn;
    double heldFor;
  } cases[] = {
      {"ten seconds ahead", 10, 10},
      {"an hour ago", -3600, 0},
      {"ninety days ahead", 90 * 86400.0, 2592000},
      {"never", std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) {
    keeper->session = TandryKeptSession{appUserToken, "refresh", Date{now.secondsSince1970 + c.expiresIn}};
    auto loaded = store.load();
    ASSERT_TRUE(loaded && *loaded) << c.name;
    EXPECT_EQ(**loaded, Session(appUserToken, "refresh", Date{now.secondsSince1970 + c.heldFor}, "app-user",
                                std::nullopt, "proj"))
        << c.name;
  }
  keeper->fails = true;
  EXPECT_THROW(store.load(), std::runtime_error);
}

TEST(KeptSessionStore, KeepsNothingAndRefusesSignIns) {
  auto keeper = std::make_shared<Keeper>();
  KeptSessionStore store(keeper, "proj", [] { return Date{0}; });
  Session session("a", "r", Date{1}, "u");
  EXPECT_TRUE(store.save(session));
  EXPECT_TRUE(store.clear());
  EXPECT_EQ(keeper->reads, 0);
  auto refused = store.store(session);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "session_kept_by_app");
  EXPECT_EQ(refused.error().op, "auth.session");
  EXPECT_EQ(refused.error().status, 0);
  EXPECT_EQ(refused.error().message, keptByApp);
}

TEST(KeptSessionGuard, LetsThroughOnlyCallsMadeWithTheUsersToken) {
  auto base = std::make_shared<Recorder>();
  KeptSessionGuard guard(base);
  const struct {
    const char* op;
    TandryCall::Auth auth;
    bool forwarded;
  } cases[] = {
      {"UpdateMe", {{"userJWT"}, {"ApiKeyAuth"}}, true},
      {"GetProfile", {{"ApiKeyAuth"}}, false},
      {"Token", {}, false},
      {"Logout", {{"userJWT"}}, false},
      {"DeleteAccount", {{"userJWT"}}, false},
      {"StepUp", {{"userJWT"}}, false},
      {"StepUpSMSSend", {{"userJWT"}}, false},
      {"StepUpWebAuthnBegin", {{"userJWT"}}, false},
      {"ConvertAnonymousUser", {{"userJWT"}}, false},
      {"VerifyAnonymousConversion", {{"userJWT"}}, false},
  };
  for (const auto& c : cases) {
    base->ops.clear();
    auto answer = sendThrough(guard, TandryCall(c.op, "POST", "/x", c.auth, {{200, TandryAnswerKind::json}}, false));
    if (c.forwarded) {
      EXPECT_TRUE(answer) << c.op;
      EXPECT_THAT(base->ops, testing::ElementsAre(c.op));
      continue;
    }
    ASSERT_FALSE(answer) << c.op;
    EXPECT_EQ(answer.error().code, "session_kept_by_app") << c.op;
    EXPECT_EQ(answer.error().op, c.op);
    EXPECT_THAT(base->ops, testing::IsEmpty()) << c.op;
  }
  KeptSessionRefusal refusal;
  auto refused = sendThrough(refusal, TandryCall("UpdateMe", "POST", "/x", {{"userJWT"}}, {}, false));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().op, "UpdateMe");
  EXPECT_EQ(refused.error().message, keptByApp);
}

TEST(TandryKeptSession, ItsTextShowsTheUserAndNoToken) {
  TandryKeptSession kept{appUserToken, "refresh-secret", Date{0}};
  EXPECT_EQ(kept.description(), "TandryKeptSession(userId: app-user, expiresAt: 1970-01-01T00:00:00.000Z)");
}
