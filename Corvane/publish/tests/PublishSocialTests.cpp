// Publishing with social posts against the SDK's scripted test backend: the account rows and
// their sentence, the refusal without a TikTok audience, one post per usable account in platform
// order with its body, the release time, failures named in the and-list, a second run while one
// sends, and what the publish stage hands a run (the export only while the files are to be made).
#include "BackendSocial.hpp"
#include "EpisodesFolder.hpp"
#include "EventRecorder.hpp"
#include "ExportData.hpp"
#include "Events.hpp"
#include "Finished.hpp"
#include "OpenEpisode.hpp"
#include "PublishData.hpp"
#include "PublishSocial.hpp"
#include "TestClient.hpp"
#include "support/SignInParts.hpp"
#include "support/TestBackend.hpp"

#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QDir>
#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>

namespace publish_social {

using namespace Corvane;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using nlohmann::json;
using Tandry::Testing::answer;
using Tandry::Testing::TestBackend;

// A fixed clock: with no release time set, this instant comes back in the posts as scheduledAt
// 2027-01-15T10:00:00Z, so bodies can be compared exactly.
constexpr std::int64_t now = 1'800'007'200;  // 2027-01-15 10:00:00 UTC

// One row of the accounts reply. The id, platform and status are what the tests vary; the handle
// and the empty detail stay fixed.
json account(const char* id, const char* platform, const char* status) {
  return {{"id", id}, {"platform", platform}, {"handle", "@night"}, {"detail", ""}, {"status", status}};
}

// A full reply to a created post. Apart from the platform its values are fixed and do not echo the
// request, so the tests check what was sent through posts() and not through this reply. A reply
// cut down to its id counts as a failed post, as the failure test below shows.
json accepted(const char* platform) {
  return {{"id", "p"},         {"caption", "c"},     {"dayLabel", "Now"},   {"episodeId", "e"},
          {"palette", "paper"}, {"platform", platform}, {"scheduledAt", "2027-01-15T10:00:00Z"},
          {"state", "scheduled"}, {"title", "t"}};
}

// Runs PublishSocial through a real client against the scripted backend. A test queues answers,
// loads the accounts, starts a run with publish(), then reads the state of social, the export
// count and the request bodies the backend kept.
class PublishingSocial : public ::testing::Test {
 protected:
  // Where the backend cannot run, the test is skipped and not failed. The event recorder is shared
  // by the whole process, so it is emptied here; otherwise events from an earlier test would spoil
  // the counts.
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    std::string problem;
    client = CorvaneTesting::testClient(backend, &problem);
    ASSERT_TRUE(client) << problem;
    Events::recorder().clear();
  }

  // Loads these account rows from the backend.
  void accounts(const json& rows) {
    // The answer must be queued before the load, since the load sends its request to the backend
    // at once.
    backend.answer(json::array({answer(200, {{"accounts", rows}}, "/social/accounts", "GET")}));
    finished(social.loadSocialAccounts());
    // Moves the mark past the accounts request, so posts() starts at the first request made after
    // this load.
    sent = backend.requests().size();
  }
  // The bodies of the posts sent since the accounts were loaded.
  std::vector<json> posts() {
    // Reading does not move the mark, so the result adds up over several runs: after two runs of
    // three posts it holds six.
    std::vector<json> made;
    const auto requests = backend.requests();
    for (std::size_t i = sent; i < requests.size(); ++i) {
      EXPECT_EQ(requests[i]["target"], "/social/posts");
      made.push_back(json::parse(TestBackend::body(requests[i])));
    }
    return made;
  }
  // The default release has notes and no time, which means post now. The callback stands in for
  // the export and counts its starts. The task starts running when called, so a test can look at
  // the state before it waits for the end.
  QCoro::Task<> publish(PublishSocial::Release release = {u"e_1"_s, u"Notes"_s, std::nullopt, u"Pilot"_s, Palette::paper}) {
    return social.publishAndSchedule(std::move(release), [this] { ++exports; });
  }

  // The order of these members matters: social points at service, and service reads client, so
  // they are destroyed in the reverse order, users first.
  TestBackend backend;
  std::shared_ptr<Tandry::TandryClient> client;
  // The client is looked up when it is needed and not copied here, because it is still null now
  // and is set in SetUp.
  BackendSocial service{[this] { return client; }};
  bool signedIn = true;
  // The sign-in state is read through the fixture on demand, so a test can sign out midway by
  // changing signedIn.
  PublishSocial social{{[] { return now; }, [this] { return signedIn; }, &service, "en_US"}};
  std::size_t sent = 0;
  int exports = 0;
};

TEST_F(PublishingSocial, AccountRowsAndTheFirstThatAsksForANewSignIn) {
  EXPECT_EQ(social.socialAccounts(), SocialAccount::placeholders());
  // The rows arrive as YouTube, TikTok, Instagram and are kept as Instagram, TikTok, YouTube. Two
  // of them need attention, and the sentence names Instagram because it comes first in the kept
  // order, not in the reply.
  accounts(json::array({account("y", "youtube", "connected"), account("t", "tiktok", "attention"),
                        account("i", "instagram", "reauth")}));
  EXPECT_EQ(social.socialAccounts()[0].id, u"i"_s);
  EXPECT_EQ(social.socialAttention(), u"Instagram asked you to sign in again."_s);
  EXPECT_TRUE(social.socialAccounts()[2].usable());
  // A failed list keeps the rows and the sentence; signed out the rows are placeholders again and
  // the sentence stays.
  backend.answer(json::array({answer(500, {{"error", "server_error"}}, "/social/accounts", "GET")}));
  finished(social.loadSocialAccounts());
  EXPECT_EQ(social.socialAccounts()[0].id, u"i"_s);
  signedIn = false;
  // Counted just before the signed-out load, so that any request it made would show as a
  // difference.
  const auto asked = backend.requests().size();
  finished(social.loadSocialAccounts());
  EXPECT_EQ(social.socialAccounts(), SocialAccount::placeholders());
  EXPECT_EQ(social.socialAttention(), u"Instagram asked you to sign in again."_s);
  EXPECT_EQ(backend.requests().size(), asked) << "signed out, nothing is asked";
  // None asking: the sentence goes.
  signedIn = true;
  accounts(json::array({account("y", "youtube", "connected")}));
  EXPECT_EQ(social.socialAttention(), std::nullopt);
}

TEST_F(PublishingSocial, AConnectedTikTokWantsItsAudienceFirst) {
  accounts(json::array({account("t", "tiktok", "connected")}));
  ASSERT_TRUE(social.tiktokConnected());
  accounts(json::array({account("t", "tiktok", "attention")}));
  EXPECT_FALSE(social.tiktokConnected()) << "a row asking for a sign-in is not connected";
  accounts(json::array({account("t", "tiktok", "connected"), account("y", "youtube", "connected")}));
  // The refusal covers the whole run: YouTube is usable and needs no audience, yet it gets no post
  // either, and the export callback is not called.
  finished(publish());
  EXPECT_EQ(social.socialProblem(), u"Choose who can see your TikTok post before publishing."_s);
  EXPECT_FALSE(social.schedulingSocial());
  EXPECT_FALSE(social.scheduledSocial());
  EXPECT_EQ(exports, 0) << "no export starts";
  EXPECT_TRUE(posts().empty());
}

TEST_F(PublishingSocial, WithoutAUsableAccountOnlyTheExportStarts) {
  accounts(json::array({account("i", "instagram", "reauth")}));
  finished(publish());
  // With no post to send nothing can fail, so the run counts as scheduled.
  EXPECT_TRUE(social.scheduledSocial());
  EXPECT_FALSE(social.schedulingSocial());
  EXPECT_EQ(exports, 1);
  EXPECT_TRUE(posts().empty());
  EXPECT_TRUE(Events::recorder().events().isEmpty());
}

TEST_F(PublishingSocial, OnePostPerAccountInPlatformOrderNowWhenThereIsNoReleaseTime) {
  accounts(json::array({account("y", "youtube", "connected"), account("t", "tiktok", "connected"),
                        account("i", "instagram", "connected")}));
  social.setTiktokAudience(TikTokAudience::friends);
  // Queued in platform order, not in the order of the account rows, to match the order in which
  // the posts go out.
  backend.answer(json::array({answer(200, accepted("instagram"), "/social/posts"),
                              answer(200, accepted("tiktok"), "/social/posts"),
                              answer(200, accepted("youtube"), "/social/posts")}));
  // Held without waiting, so that the first run is still sending when the second one below begins.
  auto running = publish();
  EXPECT_TRUE(social.schedulingSocial());
  finished(publish());  // a second run while one sends changes nothing
  finished(std::move(running));
  EXPECT_FALSE(social.schedulingSocial());
  EXPECT_TRUE(social.scheduledSocial());
  EXPECT_EQ(social.socialProblem(), std::nullopt);
  EXPECT_EQ(exports, 1);
  const auto bodies = posts();
  ASSERT_EQ(bodies.size(), 3u);
  const char* platforms[] = {"instagram", "tiktok", "youtube"};
  for (std::size_t i = 0; i < 3; ++i) {
    // The whole body is compared, so an extra key fails as well: the audience may appear in the
    // TikTok post alone. A post sent now still carries a scheduledAt, taken from the clock.
    json expected = {{"caption", "Notes"},        {"dayLabel", "Now"},  {"episodeId", "e_1"},
                     {"palette", "paper"},        {"platform", platforms[i]}, {"publishNow", true},
                     {"scheduledAt", "2027-01-15T10:00:00Z"}, {"title", "Pilot"}};
    if (i == 1) expected["tiktokAudience"] = "friends";
    EXPECT_EQ(bodies[i], expected) << platforms[i];
  }
  // One event for each accepted post, in sending order, so index 1 is TikTok.
  const auto& events = Events::recorder().events();
  ASSERT_EQ(events.size(), 3);
  EXPECT_EQ(events[1].name, u"post_scheduled"_s);
  EXPECT_EQ(events[1].properties.value(u"platform"_s).toString(), u"tiktok"_s);
  EXPECT_EQ(events[1].properties.value(u"now"_s).toBool(), true);
}

TEST_F(PublishingSocial, AReleaseTimeAndEmptyNotes) {
  accounts(json::array({account("y", "youtube", "connected")}));
  backend.answer(json::array({answer(200, accepted("youtube"), "/social/posts")}));
  finished(publish({u"e_1"_s, {}, 1'800'100'000, u"Pilot"_s, Palette::graphite}));
  const auto bodies = posts();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["dayLabel"], "Release");
  EXPECT_EQ(bodies[0]["publishNow"], false);
  // The release is 92,800 seconds after the fixed clock: one day (86,400) plus 6,400 seconds, or
  // 1:46:40, which turns 10:00:00 on the 15th into 11:46:40 on the 16th.
  EXPECT_EQ(bodies[0]["scheduledAt"], "2027-01-16T11:46:40Z");
  EXPECT_EQ(bodies[0]["caption"], "Pilot") << "empty notes: the title";
  EXPECT_EQ(bodies[0]["palette"], "graphite");
  EXPECT_FALSE(bodies[0].contains("tiktokAudience"));
}

TEST_F(PublishingSocial, FailedPostsAreNamedAndTheOthersStayAccepted) {
  accounts(json::array({account("i", "instagram", "connected"), account("t", "tiktok", "connected"),
                        account("y", "youtube", "connected")}));
  // Without an audience the connected TikTok account would stop the run before any post.
  social.setTiktokAudience(TikTokAudience::onlyMe);
  backend.answer(json::array({answer(200, accepted("instagram"), "/social/posts"),
                              answer(409, {{"error", "conflict"}}, "/social/posts"),
                              answer(200, accepted("youtube"), "/social/posts")}));
  finished(publish());
  EXPECT_EQ(social.socialAttention(), u"Could not schedule for TikTok. Check your connected accounts in Settings."_s);
  EXPECT_FALSE(social.scheduledSocial());
  // Events are recorded for the two accepted posts and not for the refused one; YouTube is still
  // sent after TikTok fails.
  EXPECT_EQ(Events::recorder().events().size(), 2);
  EXPECT_EQ(posts().size(), 3u) << "nothing is retried";

  // All three fail (a refusal, a server failure, an answer that does not read): one list.
  backend.answer(json::array({answer(403, {{"error", "forbidden"}}, "/social/posts"),
                              answer(500, {{"error", "server_error"}}, "/social/posts"),
                              answer(200, {{"id", "p"}}, "/social/posts")}));
  finished(publish());
  EXPECT_EQ(social.socialAttention(),
            u"Could not schedule for Instagram, TikTok, and YouTube. Check your connected accounts in Settings."_s);
  EXPECT_FALSE(social.scheduledSocial());
  // Three from the first run and three from this one, since the accounts were not loaded again in
  // between.
  EXPECT_EQ(posts().size(), 6u);

  // Once every post went out the run counts as scheduled, and stays so after a later failure.
  backend.answer(json::array({answer(200, accepted("instagram"), "/social/posts"),
                              answer(200, accepted("tiktok"), "/social/posts"),
                              answer(200, accepted("youtube"), "/social/posts"),
                              answer(500, {{"error", "server_error"}}, "/social/posts")}));
  finished(publish());
  EXPECT_TRUE(social.scheduledSocial());
  EXPECT_EQ(social.socialAttention(),
            u"Could not schedule for Instagram, TikTok, and YouTube. Check your connected accounts in Settings."_s)
      << "a run that succeeds does not clear the sentence";
  // The export started once in each of the three runs, including the two whose posts failed.
  EXPECT_EQ(exports, 3);
}

TEST_F(PublishingSocial, SignedOutNoPostIsSent) {
  accounts(json::array({account("y", "youtube", "connected")}));
  // Signing out after the load leaves a usable YouTube row in place, so this shows that the run
  // checks the sign-in itself and not just the rows.
  signedIn = false;
  finished(publish());
  EXPECT_TRUE(posts().empty());
  EXPECT_TRUE(social.scheduledSocial());
  EXPECT_EQ(exports, 1);
}

// What the publish stage hands a run.
class PublishStage : public ::testing::Test {
 protected:
  // The fake engine is installed before the episode is opened, so that opening it uses no real
  // audio. The title is two spaces on purpose: the release below must then read "Untitled
  // episode".
  PublishStage() {
    OpenEpisode::useEngines([](std::shared_ptr<AudioCore::Sources> sources, AudioCore::Engine::MainExecutor main) {
      return AudioCore::Engine::fake(std::move(sources), std::move(main));
    });
    QDir().mkpath(library);
    auto episode = VezuveVor::Episode::makeNew("  ", 0, 1);
    id = QString::fromStdString(episode.id.value);
    episode.packaging.notes = "Show notes";
    episode.release.at = 1'800'100'000;
    const std::filesystem::path url = std::filesystem::path(library.toStdString()) / "e.corvane";
    EXPECT_TRUE(VezuveVor::EpisodePackage::create(url, episode));
    open = finished(OpenEpisode::open(QUrl::fromLocalFile(QString::fromStdString(url.string())), {})).episode;
  }

  // Removed only once the episode's saves and its opening's pooled work have ended.
  CorvaneTesting::EpisodesFolder dir;
  // Built from dir and then used by setup, so the three have to be declared in this order.
  QString library = QDir(dir.path()).filePath(u"Music/Corvane"_s);
  StudioSetup setup{library, nullptr};
  std::shared_ptr<OpenEpisode> open;
  QString id;
};

TEST_F(PublishStage, ARunExportsOnlyWhileTheFilesAreToBeMade) {
  for (const auto kind : {PublishData::Kind::ready, PublishData::Kind::made}) {
    PublishData data(open, &setup, std::nullopt, library, library, PublishData::State{kind, {}, 0, {}});
    // Signed out and without a service, the run sends no post and still counts as scheduled, which
    // leaves the export as the one thing that differs between the two kinds.
    data.setSocialSeams({[] { return now; }, [] { return false; }, nullptr, "en_US"});
    // An audio step that fails at once: the export's start is what counts here.
    data.setSteps({[](const ExportData::Snapshot&, const std::vector<StudioAudio::ExportFile>&,
                      const StudioAudio::ExportProgressHandler&, std::stop_token)
                       -> std::expected<std::vector<StudioAudio::ExportReport>, StudioAudio::ExportError> {
                     return std::unexpected(StudioAudio::ExportError::nothing());
                   },
                   {}});
    // Attached before the run, because the failing step may end the export before the run itself
    // is finished.
    QSignalSpy ended(&data, &PublishData::exportEnded);
    finished(data.publishAndSchedule());
    if (kind == PublishData::Kind::ready) {
      EXPECT_NE(data.state().kind, PublishData::Kind::ready) << "the export started";
      // The wait is for a new signal, so it would time out if the end had already been caught.
      // Waiting also keeps data alive until its export has ended.
      if (ended.isEmpty()) { EXPECT_TRUE(ended.wait(20000)); }
    } else {
      EXPECT_EQ(data.state().kind, PublishData::Kind::made) << "no second export";
      EXPECT_TRUE(ended.isEmpty());
    }
    EXPECT_TRUE(data.social()->scheduledSocial());
    const auto release = data.socialRelease();
    EXPECT_EQ(release.episodeId, id);
    EXPECT_EQ(release.notes, u"Show notes"_s);
    EXPECT_EQ(release.at, 1'800'100'000);
    EXPECT_EQ(release.title, u"Untitled episode"_s);
    EXPECT_EQ(release.palette, Palette::midnight) << "no cover, no show: the standard brand's";
  }
}

}  // namespace publish_social
