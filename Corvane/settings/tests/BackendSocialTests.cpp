// The social account operations over a real backend client talking HTTPS to the scripted test
// backend: the rows read, the connect request and its answer, a disconnect that removed nothing,
// and failures.
#include "BackendSocial.hpp"
#include "Finished.hpp"
#include "TestClient.hpp"
#include "support/SignInParts.hpp"
#include "support/TestBackend.hpp"

#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using nlohmann::json;
using Tandry::Testing::answer;
using Tandry::Testing::TestBackend;

namespace {

class BackendSocialTest : public ::testing::Test {
 protected:
  // A skip returns from SetUp at once and the test body is then not run, so a machine where the
  // backend cannot start reports a skip rather than failures.
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    std::string problem;
    client = CorvaneTesting::testClient(backend, &problem);
    ASSERT_TRUE(client) << problem;
  }

  TestBackend backend;
  std::shared_ptr<Tandry::TandryClient> client;
  // The lambda reads the client when an operation asks for it, not when the fixture is built. This
  // matters because social is constructed before SetUp has filled the client in.
  BackendSocial social{[this] { return client; }};
};

TEST_F(BackendSocialTest, ReadsTheRowsOfAListAndOfASync) {
  const json row = {{"id", "c1"},
                    {"platform", "youtube"},
                    {"handle", "@nightshift"},
                    {"detail", "1.2K subscribers"},
                    {"status", "connected"}};
  // The braces around row make a JSON array of one element, hence the size of one below. The
  // second answer is an empty array, which must read as a success with no rows, not as a failure.
  backend.answer(json::array({answer(200, {{"accounts", {row}}}, "/social/accounts", "GET"),
                              answer(200, {{"accounts", json::array()}}, "/social/accounts/sync")}));
  const auto listed = finished(social.accounts());
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1);
  EXPECT_EQ(listed->at(0).id, u"c1"_s);
  EXPECT_EQ(listed->at(0).platform, u"youtube"_s);
  EXPECT_EQ(listed->at(0).handle, u"@nightshift"_s);
  EXPECT_EQ(listed->at(0).detail, u"1.2K subscribers"_s);
  EXPECT_EQ(listed->at(0).status, u"connected"_s);
  const auto synced = finished(social.sync());
  ASSERT_TRUE(synced);
  EXPECT_TRUE(synced->isEmpty());
}

TEST_F(BackendSocialTest, ConnectsWithThePlatformAndTheReturnAddress) {
  // Both answers have status 200. A refusal is an ordinary answer with ok false and a reason, so
  // the result holds a value in both cases.
  backend.answer(json::array(
      {answer(200, {{"ok", true}, {"url", "https://accounts.example.com/o?x=1"}}, "/social/accounts/connect"),
       answer(200, {{"ok", false}, {"refusal", "provider_unconfigured"}}, "/social/accounts/connect")}));
  const auto ready = finished(social.connect(u"tiktok"_s, u"app.corvane.mac://social/return"_s));
  ASSERT_TRUE(ready);
  EXPECT_TRUE(ready->ok);
  EXPECT_EQ(ready->url, u"https://accounts.example.com/o?x=1"_s);
  EXPECT_EQ(ready->refusal, std::nullopt);
  const auto refused = finished(social.connect(u"instagram"_s, u"app.corvane.mac://social/return"_s));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->refusal, u"provider_unconfigured"_s);
  const auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Parsing the body before comparing leaves key order and spacing out of the check.
  EXPECT_EQ(json::parse(TestBackend::body(requests[0])),
            (json{{"platform", "tiktok"}, {"returnUrl", "app.corvane.mac://social/return"}}));
  // A platform the service does not know is not sent.
  EXPECT_FALSE(finished(social.connect(u"myspace"_s, u"app.corvane.mac://social/return"_s)));
  // Still the two requests from before: the unknown platform failed without reaching the backend.
  EXPECT_EQ(backend.requests().size(), 2u);
}

TEST_F(BackendSocialTest, DisconnectSaysWhetherTheAccountWasRemoved) {
  backend.answer(json::array({answer(200, {{"removed", true}}, "/social/accounts/c1", "DELETE"),
                              answer(200, {{"removed", false}}, "/social/accounts/c1", "DELETE")}));
  // The comparison is with the held value, so a call that failed would equal neither true nor
  // false.
  EXPECT_EQ(finished(social.disconnect(u"c1"_s)), true);
  EXPECT_EQ(finished(social.disconnect(u"c1"_s)), false);
}

TEST_F(BackendSocialTest, RefusalsAndAnswersThatDoNotReadFail) {
  // Three different causes: a refused status, a 200 whose accounts field is a string where an
  // array belongs, and an account that is not found.
  backend.answer(json::array({answer(403, {{"error", "forbidden"}}, "/social/accounts/sync"),
                              answer(200, {{"accounts", "none"}}, "/social/accounts", "GET"),
                              answer(404, {{"error", "not_found"}}, "/social/accounts/c9", "DELETE")}));
  EXPECT_FALSE(finished(social.sync()));
  EXPECT_FALSE(finished(social.accounts()));
  EXPECT_FALSE(finished(social.disconnect(u"c9"_s)));
}

}  // namespace
