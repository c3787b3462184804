// The social operations over a real backend client talking HTTPS to the scripted test backend:
// the rows read, the connect request and its answer, a disconnect that removed nothing, a post's
// body, a stored plan read and saved, the episode key as one path segment, and failures.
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

// Gives each test its own scripted backend, a client for it and the social operations over that
// client. A backend reporting a problem skips the test, while a client that cannot be made fails
// it. Members are destroyed in reverse order, so the client and the operations go before the
// backend they talk to.
class BackendSocialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    std::string problem;
    client = CorvaneTesting::testClient(backend, &problem);
    ASSERT_TRUE(client) << problem;
  }

  TestBackend backend;
  std::shared_ptr<Tandry::TandryClient> client;
  // This member is built before SetUp has made the client, so it gets a function that reads the
  // pointer when called; a copy taken here would stay null.
  BackendSocial social{[this] { return client; }};
};

TEST_F(BackendSocialTest, ReadsTheRowsOfAListAndOfASync) {
  // In the first answer below, the braces round this row make a JSON array holding one object, the
  // shape a list of accounts has on the wire.
  const json row = {{"id", "c1"},
                    {"platform", "youtube"},
                    {"handle", "@nightshift"},
                    {"detail", "1.2K subscribers"},
                    {"status", "connected"}};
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
  // An empty list must read as a success without rows, not as a failure.
  const auto synced = finished(social.sync());
  ASSERT_TRUE(synced);
  EXPECT_TRUE(synced->isEmpty());
}

TEST_F(BackendSocialTest, ConnectsWithThePlatformAndTheReturnAddress) {
  // Both answers are HTTP 200: a refusal to connect is a normal answer with ok false and a reason,
  // so the second call below still has a value to look into.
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
  // These are counted before the unknown platform is tried, so that the same count of two
  // afterwards shows the third call failed without a request going out.
  const auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(json::parse(TestBackend::body(requests[0])),
            (json{{"platform", "tiktok"}, {"returnUrl", "app.corvane.mac://social/return"}}));
  // A platform the service does not know is not sent.
  EXPECT_FALSE(finished(social.connect(u"myspace"_s, u"app.corvane.mac://social/return"_s)));
  EXPECT_EQ(backend.requests().size(), 2u);
}

TEST_F(BackendSocialTest, DisconnectSaysWhetherTheAccountWasRemoved) {
  // The same path is scripted twice with different bodies, so the two calls can differ only
  // through the removed flag. Removing nothing is a successful call whose value is false.
  backend.answer(json::array({answer(200, {{"removed", true}}, "/social/accounts/c1", "DELETE"),
                              answer(200, {{"removed", false}}, "/social/accounts/c1", "DELETE")}));
  EXPECT_EQ(finished(social.disconnect(u"c1"_s)), true);
  EXPECT_EQ(finished(social.disconnect(u"c1"_s)), false);
}

TEST_F(BackendSocialTest, RefusalsAndAnswersThatDoNotReadFail) {
  // Three ways to fail: a refusal by status, a 200 whose accounts is a text where a list belongs,
  // and a 404 on a disconnect. The last must not pass for the "removed nothing" answer, which
  // comes with a 200.
  backend.answer(json::array({answer(403, {{"error", "forbidden"}}, "/social/accounts/sync"),
                              answer(200, {{"accounts", "none"}}, "/social/accounts", "GET"),
                              answer(404, {{"error", "not_found"}}, "/social/accounts/c9", "DELETE")}));
  EXPECT_FALSE(finished(social.sync()));
  EXPECT_FALSE(finished(social.accounts()));
  EXPECT_FALSE(finished(social.disconnect(u"c9"_s)));
}

// A stored post with all its fields filled, the audience included. It serves as the backend's
// answer to a scheduled post and as the one post inside the stored plan.
const json planPost = {{"id", "p1"},        {"dayLabel", "Day 0"},    {"title", "Episode out + first clip"},
                        {"caption", "c"},      {"platform", "tiktok"},   {"palette", "oxblood"},
                        {"episodeId", "e"},    {"state", "scheduled"},   {"scheduledAt", "2027-01-15T18:00:00Z"},
                        {"tiktokAudience", "friends"}};
const json storedPlan = {{"approved", true}, {"cadence", "Weekly"}, {"episodeId", "e"}, {"hour", "8:00 AM"},
                         {"posts", {planPost}}};

TEST_F(BackendSocialTest, APostGoesOutWithItsFieldsAndOnlyAnAudienceItHas) {
  // The answers describe a TikTok post whatever was sent, so what the test learns about the
  // outgoing fields comes from the recorded requests and not from these bodies.
  json accepted = planPost;
  accepted["dayLabel"] = "Now";
  backend.answer(json::array({answer(200, accepted, "/social/posts"), answer(200, accepted, "/social/posts")}));
  // The id and the third field are empty and there is no audience. The time 1'800'007'200 is
  // 2027-01-15 10:00:00 UTC, the scheduledAt text expected in the body below.
  ScheduledPost post{{}, u"Release"_s, {}, u"Pilot"_s, u"Notes"_s, SocialPlatform::youtube, Palette::paper,
                     1'800'007'200, std::nullopt};
  EXPECT_TRUE(finished(social.schedule(post, u"ep_1"_s, false)));
  post.platform = SocialPlatform::tiktok;
  post.tiktokAudience = TikTokAudience::onlyMe;
  EXPECT_TRUE(finished(social.schedule(post, u"ep_1"_s, true)));
  const auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["method"], "POST");
  // The whole body is compared, so a stray key fails the test as well: neither an id nor an empty
  // tiktokAudience may go out with a post that has none.
  EXPECT_EQ(json::parse(TestBackend::body(requests[0])),
            (json{{"caption", "Notes"}, {"dayLabel", "Release"}, {"episodeId", "ep_1"}, {"palette", "paper"},
                  {"platform", "youtube"}, {"publishNow", false}, {"scheduledAt", "2027-01-15T10:00:00Z"},
                  {"title", "Pilot"}}));
  // Only the fields that changed since the first request are checked here; the audience must
  // travel as the wire text "only_me", not as the enumerator's name.
  const auto second = json::parse(TestBackend::body(requests[1]));
  EXPECT_EQ(second["platform"], "tiktok");
  EXPECT_EQ(second["tiktokAudience"], "only_me");
  EXPECT_EQ(second["publishNow"], true);
}

TEST_F(BackendSocialTest, AConflictIsToldApartFromOtherFailures) {
  // Each operation gets a 409 and then another failure. Callers can treat a conflict differently
  // only if the flag is set for the first and clear for the second, so both sides are checked for
  // scheduling and for saving a plan.
  backend.answer(json::array({answer(409, {{"error", "conflict"}}, "/social/posts"),
                              answer(500, {{"error", "server_error"}}, "/social/posts"),
                              answer(409, {{"error", "conflict"}}, "/social/plans/e", "PUT"),
                              answer(403, {{"error", "forbidden"}}, "/social/plans/e", "PUT")}));
  const ScheduledPost post{{}, u"Now"_s, {}, u"t"_s, u"c"_s, SocialPlatform::instagram, Palette::midnight, 0, {}};
  const auto conflict = finished(social.schedule(post, u"e"_s, true));
  ASSERT_FALSE(conflict);
  EXPECT_TRUE(conflict.error().conflict);
  const auto failed = finished(social.schedule(post, u"e"_s, true));
  ASSERT_FALSE(failed);
  EXPECT_FALSE(failed.error().conflict);
  const auto refused = finished(social.savePlan(u"e"_s, true, u"Weekly"_s, u"8:00 AM"_s, {post}));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().conflict);
  const auto forbidden = finished(social.savePlan(u"e"_s, true, u"Weekly"_s, u"8:00 AM"_s, {post}));
  ASSERT_FALSE(forbidden);
  EXPECT_FALSE(forbidden.error().conflict);
}

TEST_F(BackendSocialTest, APlanIsReadAndSavedUnderItsPackageNameAsOneSegment) {
  // A copy of the stored plan that differs in its approval alone, used as the answer to the save.
  json paused = storedPlan;
  paused["approved"] = false;
  // The space must arrive as %20 and the number sign as %23. Left bare, the number sign would
  // start a URL fragment and the path would end at "Night Shift ".
  backend.answer(json::array({answer(200, storedPlan, "/social/plans/Night%20Shift%20%231.corvane", "GET"),
                              answer(200, paused, "/social/plans/Night%20Shift%20%231.corvane", "PUT")}));
  const QString key = u"Night Shift #1.corvane"_s;
  const auto plan = finished(social.plan(key));
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->approved);
  EXPECT_EQ(plan->cadence, u"Weekly"_s);
  EXPECT_EQ(plan->hour, u"8:00 AM"_s);
  ASSERT_EQ(plan->posts.size(), 1);
  EXPECT_EQ(plan->posts[0].id, u"p1"_s);
  // A plan that was read keeps the wire texts: platform, time and audience are compared as strings
  // here, not as enum values or seconds.
  EXPECT_EQ(plan->posts[0].platform, u"tiktok"_s);
  EXPECT_EQ(plan->posts[0].scheduledAt, u"2027-01-15T18:00:00Z"_s);
  EXPECT_EQ(plan->posts[0].tiktokAudience, u"friends"_s);

  // This post carries an id and a readable date text. Neither appears in the body expected below,
  // so both must stay out of what is saved.
  const ScheduledPost one{u"slot-0"_s, u"Day 0"_s, u"Fri, Jan 15"_s, u"t"_s, u"c"_s, SocialPlatform::instagram,
                          Palette::forest, 1'800'007'200, std::nullopt};
  // The false is the plan's approval as the backend answered it, so it stands for a successful
  // save of a paused plan.
  EXPECT_EQ(finished(social.savePlan(key, false, u"Weekly"_s, u"8:00 AM"_s, {one})), false);
  const auto requests = backend.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1]["method"], "PUT");
  // The nested braces after "posts" make a list of one object. As the comparison is exact, it also
  // shows that a post without an audience is saved without that key.
  EXPECT_EQ(json::parse(TestBackend::body(requests[1])),
            (json{{"approved", false},
                  {"cadence", "Weekly"},
                  {"hour", "8:00 AM"},
                  {"posts",
                   {{{"caption", "c"}, {"dayLabel", "Day 0"}, {"palette", "forest"}, {"platform", "instagram"},
                     {"scheduledAt", "2027-01-15T10:00:00Z"}, {"title", "t"}}}}}));
  // A key that is not one segment is never sent.
  EXPECT_FALSE(finished(social.plan(u"a/b"_s)));
  // Two dots hold no slash, yet in a URL they mean the parent path, so looking for slashes alone
  // would let this key reach another address.
  EXPECT_FALSE(finished(social.plan(u".."_s)));
  EXPECT_EQ(backend.requests().size(), 2u);
}

}  // namespace
