// The posts going out: the backend's rows mapped and filtered, and the home
// model asking the SDK's scripted test backend only when someone is signed in.
#include "Finished.hpp"
#include "HomeData.hpp"
#include "HomeTesting.hpp"
#include "TestClient.hpp"
#include "support/SignInParts.hpp"
#include "support/TestBackend.hpp"

#include <gtest/gtest.h>

namespace scheduled_posts {

using namespace Corvane;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using HomePosts::Row;
using nlohmann::json;
using Tandry::Testing::answer;
using Tandry::Testing::TestBackend;

// The fixed present for both tests. A row whose time can't be read falls back to it, so p3 with
// "soon" comes out as Fri, Jan 15.
constexpr std::int64_t friday = 1'800'007'200;  // 2027-01-15 10:00:00 UTC
// Fixed so that labels such as "Mon" and "Jan 18" don't depend on the machine's own locale.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Of seven rows, p2 (cancelled) and p4 (failed) drop out, which leaves five, and the limit of four
// then cuts p7. The rows keep the order they came in: p6 on Jan 16 stays behind p5 on Feb 3.
TEST(ScheduledPosts, KeepsFourThatAreNeitherCancelledNorFailed) {
  const std::vector<Row> rows = {
      {u"p1"_s, u"Cold open"_s, u"Hook"_s, u"tiktok"_s, u"forest"_s, u"2027-01-18T09:00:00Z"_s, u"scheduled"_s, std::nullopt},
      {u"p2"_s, u"Gone"_s, {}, u"youtube"_s, u"paper"_s, u"2027-01-18T09:00:00Z"_s, u"cancelled"_s, std::nullopt},
      {u"p3"_s, u"Elsewhere"_s, {}, u"myspace"_s, u"neon"_s, u"soon"_s, u"queued"_s, u"friends"_s},
      {u"p4"_s, u"Broken"_s, {}, u"tiktok"_s, u"paper"_s, u"2027-01-18T09:00:00Z"_s, u"failed"_s, std::nullopt},
      {u"p5"_s, u"Short"_s, {}, u"youtube"_s, u"oxblood"_s, u"2027-02-03T20:00:00Z"_s, u"scheduled"_s, u"only_me"_s},
      {u"p6"_s, u"Asked"_s, {}, u"tiktok"_s, u"graphite"_s, u"2027-01-16T09:00:00Z"_s, u"scheduled"_s, u"nobody"_s},
      {u"p7"_s, u"Fifth"_s, {}, u"instagram"_s, u"midnight"_s, u"2027-01-16T09:00:00Z"_s, u"scheduled"_s, std::nullopt},
  };
  const auto posts = HomePosts::scheduled(rows, friday, english);
  ASSERT_EQ(posts.size(), 4u);
  // Jan 18 09:00 UTC is three days less one hour after friday: 1'800'007'200 + 259'200 - 3'600 =
  // 1'800'262'800.
  EXPECT_EQ(posts[0], (ScheduledPost{u"p1"_s, u"Mon"_s, u"Jan 18"_s, u"Cold open"_s, u"Hook"_s, SocialPlatform::tiktok,
                                     Palette::forest, 1'800'262'800, std::nullopt}));
  // Unknown platform, palette and time: Instagram, midnight and now.
  EXPECT_EQ(posts[1], (ScheduledPost{u"p3"_s, u"Fri"_s, u"Jan 15"_s, u"Elsewhere"_s, {}, SocialPlatform::instagram,
                                     Palette::midnight, friday, TikTokAudience::friends}));
  EXPECT_EQ(posts[2].tiktokAudience, TikTokAudience::onlyMe);
  EXPECT_EQ(posts[2].dateLabel, u"Feb 3"_s);
  EXPECT_EQ(posts[3].id, u"p6"_s);
  // An audience that isn't known, here "nobody", becomes none at all, unlike platform and palette,
  // which fall back to a default.
  EXPECT_EQ(posts[3].tiktokAudience, std::nullopt);
}

struct Backend : testing::Test, HomeTesting::Library {
  void SetUp() override {
    // Skipping or a failed assertion in SetUp keeps the test body from running, so a test can use
    // client without checking it.
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    std::string problem;
    client = CorvaneTesting::testClient(backend, &problem);
    ASSERT_TRUE(client) << problem;
  }
  std::unique_ptr<HomeData> model() {
    auto seams = HomeData::standardSeams();
    seams.now = [] { return friday; };
    seams.locale = english;
    // Reads the fixture's flag at the time of the call, so a test can sign in after the model is
    // built. The seams hold this, so the model must not outlive the fixture.
    seams.signedIn = [this] { return signedIn; };
    seams.posts = HomePosts::backend([this] { return client; });
    return std::make_unique<HomeData>(&library, false, movies, std::nullopt, seams);
  }
  static json post(const std::string& id, const std::string& state, const std::string& platform) {
    return {{"id", id},          {"title", "Title " + id}, {"caption", "Caption"}, {"platform", platform},
            {"palette", "paper"}, {"scheduledAt", "2027-01-16T09:00:00Z"}, {"state", state}, {"dayLabel", "Day 1"},
            {"episodeId", "e_1"}};
  }

  TestBackend backend;
  // Declared after backend, so the fixture lets go of the client before the backend is destroyed.
  std::shared_ptr<Tandry::TandryClient> client;
  bool signedIn = false;
};

TEST_F(Backend, AsksOnlyWhenSignedInAndKeepsWhatItHadOnAFailure) {
  json rows = json::array();
  // Only the first element names std::tuple; the loop's element type is deduced from it and the
  // other braces convert to it.
  for (const auto& [id, state, platform] :
       {std::tuple{"a", "scheduled", "tiktok"}, {"b", "cancelled", "youtube"}, {"c", "queued", "vine"},
        {"d", "failed", "youtube"}, {"e", "scheduled", "youtube"}, {"f", "scheduled", "instagram"}})
    rows.push_back(post(id, state, platform));
  // One answer for each load made while signed in: the rows first, then a failure.
  backend.answer(json::array({answer(200, rows, "/social/posts", "GET"),
                              answer(500, {{"error", "unavailable"}}, "/social/posts", "GET")}));
  const auto home = model();
  finished(home->loadScheduledPosts());
  EXPECT_TRUE(home->scheduledPosts().empty());
  EXPECT_TRUE(backend.requests().empty()) << "nothing is asked while signed out";

  signedIn = true;
  finished(home->loadScheduledPosts());
  // Must stop the test on a mismatch, since the next line indexes the first request.
  ASSERT_EQ(backend.requests().size(), 1u);
  EXPECT_EQ(backend.requests()[0]["target"], "/social/posts");
  std::vector<QString> ids;
  for (const auto& shown : home->scheduledPosts()) ids.push_back(shown.id);
  EXPECT_EQ(ids, (std::vector<QString>{u"a"_s, u"c"_s, u"e"_s, u"f"_s}));
  // "c" came with the platform "vine", which isn't known.
  EXPECT_EQ(home->scheduledPosts()[1].platform, SocialPlatform::instagram);
  EXPECT_EQ(home->scheduledPosts()[0].dayLabel, u"Sat"_s);

  finished(home->loadScheduledPosts());
  // The second request shows that the load did ask and met the 500, so the four posts below are
  // kept ones.
  EXPECT_EQ(backend.requests().size(), 2u);
  EXPECT_EQ(home->scheduledPosts().size(), 4u);
}

}  // namespace
