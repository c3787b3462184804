// The sign-in service over a real backend client talking HTTPS to the scripted test backend:
// the e-mail operations' requests and answers, failures with their codes, and the sign-in state
// copied onto the main thread.
#include "AccountTexts.hpp"
#include "ClientAuth.hpp"
#include "Finished.hpp"
#include "Tandry/Secure/MemorySecureStore.hpp"
#include "Tandry/Text/Base64.hpp"
#include "WelcomeData.hpp"
#include "TestClient.hpp"
#include "support/SignInParts.hpp"
#include "support/TestBackend.hpp"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>
#include <qcoro/qcorotask.h>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using nlohmann::json;
using Tandry::Testing::answer;
using Tandry::Testing::TestBackend;

namespace {

const json user = {{"created_at", "2026-01-01T00:00:00Z"},
                   {"email", "ada@example.com"},
                   {"email_verified", true},
                   {"id", "u1"},
                   {"is_anonymous", false},
                   {"roles", json::array()}};

// The access token has the three dot-separated parts of a JWT. Its middle part encodes a sub of
// u1, the same id as in user, and expires_in gives it an hour.
json loggedIn() {
  const std::string access = "h." + Tandry::base64URLEncoded(R"({"sub":"u1"})") + ".s";
  return answer(200,
                {{"access_token", access},
                 {"expires_in", 3600},
                 {"refresh_token", "r1"},
                 {"token_type", "Bearer"},
                 {"user", user}},
                "/auth/login");
}

class ClientAuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    std::string problem;
    client = CorvaneTesting::testClient(backend, &problem);
    ASSERT_TRUE(client) << problem;
    auth = std::make_unique<ClientAuth>(client->auth());
  }

  json body(int index) { return json::parse(TestBackend::body(backend.requests()[index])); }

  // Lets the state the client reported reach the main thread.
  bool settles(bool signedIn) {
    // State changes arrive through the event loop, so it has to be run while waiting. A state that
    // never comes costs 200 rounds of 5 ms sleep plus at most about 10 ms of events each, so some
    // 1 to 3 seconds before the caller's check fails.
    for (int i = 0; i < 200 && auth->isSignedIn() != signedIn; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    return auth->isSignedIn() == signedIn;
  }

  // Destroyed in reverse order: the service first, then this hold on the client it was made over,
  // then the backend.
  TestBackend backend;
  std::shared_ptr<Tandry::TandryClient> client;
  std::unique_ptr<ClientAuth> auth;
};

TEST_F(ClientAuthTest, SignsUpConfirmsTheAddressSignsInAndOut) {
  QList<bool> onMain;
  // Connected without a receiver object, the lambda runs in the thread that emits, so it notes
  // false for a signal sent from elsewhere.
  QObject::connect(auth.get(), &AuthService::stateChanged,
                   [&] { onMain << (QThread::currentThread() == QCoreApplication::instance()->thread()); });
  backend.answer(json::array({answer(201, {{"user", user}}, "/auth/signup"),
                              answer(200, {{"status", "verified"}}, "/auth/verify-email"), loggedIn(),
                              answer(200, {{"success", true}}, "/auth/logout")}));
  EXPECT_FALSE(auth->isSignedIn());

  EXPECT_TRUE(finished(auth->signUp(u"ada@example.com"_s, u"secret words"_s)));
  EXPECT_FALSE(auth->isSignedIn()) << "no session until the address is confirmed";
  EXPECT_TRUE(finished(auth->verifyEmail(u"123456"_s, u"ada@example.com"_s)));
  const auto signedIn = finished(auth->signIn(u"ada@example.com"_s, u"secret words"_s));
  ASSERT_TRUE(signedIn);
  EXPECT_EQ(*signedIn, AuthService::SignInAnswer::signedIn);
  // The answer to signIn() can come before the state does, so the e-mail is read only after the
  // wait.
  ASSERT_TRUE(settles(true));
  EXPECT_EQ(auth->email(), u"ada@example.com"_s);

  finished(auth->signOut());
  ASSERT_TRUE(settles(false));
  EXPECT_EQ(auth->email(), std::nullopt);
  // An empty list would pass the next check without proving anything.
  EXPECT_FALSE(onMain.isEmpty());
  EXPECT_FALSE(onMain.contains(false));

  auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(body(0)["email"], "ada@example.com");
  EXPECT_EQ(body(0)["password"], "secret words");
  // Compared whole, so an extra field would fail too; the sign-up body above is checked for its
  // two fields only.
  EXPECT_EQ(body(1), (json{{"code", "123456"}, {"email", "ada@example.com"}}));
  EXPECT_EQ(body(2), (json{{"email", "ada@example.com"}, {"password", "secret words"}}));
  EXPECT_EQ(requests[3]["target"], "/auth/logout");
}

TEST_F(ClientAuthTest, MailsOutCodesAndResetLinks) {
  backend.answer(json::array({answer(200, json::object(), "/auth/resend-verification"),
                              answer(200, {{"success", true}}, "/auth/password/reset")}));
  // These are the two methods WelcomeData::mailOut() is called with; both must send the bare
  // address and nothing else.
  EXPECT_TRUE(finished(auth->resendVerification(u"ada@example.com"_s)));
  EXPECT_TRUE(finished(auth->requestPasswordReset(u"ada@example.com"_s)));
  EXPECT_EQ(body(0), (json{{"email", "ada@example.com"}}));
  EXPECT_EQ(body(1), (json{{"email", "ada@example.com"}}));
}

// The request succeeds, so this comes back as a value and not as an error; WelcomeData has to look
// at the value to turn it into second_factor.
TEST_F(ClientAuthTest, ASecondFactorIsAnAnswerNotASession) {
  backend.answer(
      json::array({answer(200, {{"mfa_required", true}, {"mfa_token", "m1"}, {"factors", {"totp"}}}, "/auth/login")}));
  const auto answered = finished(auth->signIn(u"ada@example.com"_s, u"pw"_s));
  ASSERT_TRUE(answered);
  EXPECT_EQ(*answered, AuthService::SignInAnswer::mfaRequired);
  EXPECT_FALSE(auth->isSignedIn());
}

TEST_F(ClientAuthTest, FailuresKeepTheServiceCodeOrSayNoAnswerCame) {
  struct Case {
    json answer;
    std::optional<QString> code;
    // True when no answer came. WelcomeData::reason() goes by this flag, as network_error is not
    // among the codes it lists.
    bool network;
  };
  const Case cases[] = {
      {answer(401, {{"error", "invalid_credentials"}, {"error_description", "no match"}}, "/auth/login"),
       u"invalid_credentials"_s, false},
      {answer(429, {{"error", "rate_limited"}}, "/auth/login"), u"rate_limited"_s, false},
      {json{{"path", "/auth/login"}, {"drop", true}}, u"network_error"_s, true},
  };
  for (const auto& each : cases) {
    // Each case starts with no answers left over, so the one given next is the one that is used.
    backend.command({{"cmd", "reset"}});
    backend.answer(json::array({each.answer}));
    const auto failed = finished(auth->signIn(u"ada@example.com"_s, u"pw"_s));
    ASSERT_FALSE(failed) << each.answer.dump();
    EXPECT_EQ(failed.error().code, each.code) << each.answer.dump();
    EXPECT_EQ(failed.error().network, each.network) << each.answer.dump();
    EXPECT_FALSE(auth->isSignedIn());
  }
}

TEST_F(ClientAuthTest, ASessionHeldAtStartReadsSignedInAtOnce) {
  backend.answer(json::array({loggedIn()}));
  ASSERT_TRUE(finished(auth->signIn(u"ada@example.com"_s, u"pw"_s)));
  ASSERT_TRUE(settles(true));
  // A second service over the same client starts from the state as it stands.
  ClientAuth later(client->auth());
  // Read without waiting: a state taken over later through the event loop would fail here.
  EXPECT_TRUE(later.isSignedIn());
  EXPECT_EQ(later.email(), u"ada@example.com"_s);
}

TEST_F(ClientAuthTest, MadeOverAClientToComeReadsSignedOutUntilItIsMade) {
  // Two logins are answered: one for the fixture's service, one for the service made at the end.
  backend.answer(json::array({loggedIn(), loggedIn()}));
  ASSERT_TRUE(finished(auth->signIn(u"ada@example.com"_s, u"pw"_s)));
  ASSERT_TRUE(settles(true));
  int made = 0;
  const auto maker = [&]() {
    ++made;
    return client;
  };
  ClientAuth later{std::function<std::shared_ptr<Tandry::TandryClient>()>(maker)};
  // Attached before begin(), so it sees the one change from signed out to signed in; the second
  // begin() must add none.
  QSignalSpy changed(&later, &AuthService::stateChanged);
  EXPECT_EQ(made, 0) << "nothing is made before it is needed";
  EXPECT_FALSE(later.isSignedIn());
  EXPECT_EQ(later.email(), std::nullopt);
  later.begin();
  later.begin();
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(later.isSignedIn()) << "the client's state as it stands, at once";
  EXPECT_EQ(later.email(), u"ada@example.com"_s);
  EXPECT_EQ(changed.size(), 1);

  // An operation makes the client itself.
  int second = 0;
  ClientAuth operated{std::function<std::shared_ptr<Tandry::TandryClient>()>([&]() {
    ++second;
    return client;
  })};
  // begin() is not called on this one: signIn() has to ask the maker, and only once.
  ASSERT_TRUE(finished(operated.signIn(u"ada@example.com"_s, u"pw"_s)));
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(operated.isSignedIn());
}

TEST(ClientAuthUnreachable, AServiceThatDoesNotAnswerIsSaidSoWhileTheComputerIsOnline) {
  // A port on this machine that nobody listens on any more: the request gets no answer at all.
  QTcpServer closed;
  // With no port named, the system picks a free one.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  // Read before close(), after which serverPort() is 0.
  const std::string base = "https://127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();
  auto configuration = Tandry::TandryConfiguration::make(base, "td_abc123_c_0123", std::nullopt,
                                                         {{"backend", *Tandry::URL::parse(base)}});
  ASSERT_TRUE(configuration) << configuration.error().description();
  Tandry::TandryClient::Wiring wiring;
  wiring.sessionStorage = Tandry::TandryClient::SessionStorage::memory;
  wiring.secureItems = std::make_shared<Tandry::MemorySecureStore>();
  // One attempt only, so the failure comes without waiting for further tries.
  wiring.retry = Tandry::RetryPolicy::once();
  auto client = Tandry::TandryClient::make(*configuration, wiring);
  ASSERT_TRUE(client) << client.error().description();
  ClientAuth auth((*client)->auth());

  const auto failed = finished(auth.signIn(u"ada@example.com"_s, u"longenough"_s));
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().network);
  // The same unanswered request gives either sentence, depending only on what setOnline() reports.
  for (const bool online : {true, false}) {
    WelcomeData card(&auth);
    card.setOnline([online] { return online; });
    // Both fields have to pass the card's own checks (the password has 10 characters, the minimum
    // is 8), or submit() would return before asking the service and leave the text empty.
    card.setEmail(u"ada@example.com"_s);
    card.setPassword(u"longenough"_s);
    // Runs an event loop until the task is done, so the state read below is the final one.
    QCoro::waitFor(card.submit());
    EXPECT_EQ(card.stateText(), online ? AccountTexts::unreachable : AccountTexts::offline) << online;
  }
}

}  // namespace
