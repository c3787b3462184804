// The posting plan model: cadences, hours and slot cycles; the queue built for a given now in a
// zone whose clocks change inside the three weeks; titles and captions; audiences kept by slot;
// and the stored plan loaded, approved and paused against the SDK's scripted test backend.
#include "BackendSocial.hpp"
#include "EventRecorder.hpp"
#include "Events.hpp"
#include "Finished.hpp"
#include "Library.hpp"
#include "PostingPlanData.hpp"
#include "TestClient.hpp"
#include "support/SignInParts.hpp"
#include "support/TestBackend.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace posting_plan {

using namespace Corvane;
using namespace Qt::StringLiterals;
using CorvaneTesting::finished;
using nlohmann::json;
using Tandry::Testing::answer;
using Tandry::Testing::TestBackend;
using Cadence = PostingPlanData::Cadence;
using Hour = PostingPlanData::Hour;
using P = SocialPlatform;

constexpr std::int64_t monday = 1'803'913'200;  // Mon 2027-03-01 10:00 in New York; clocks go forward on Mar 14
// Plain elapsed time. A day counted as 24 of these is an hour off the wall clock across the change
// on Mar 14, which the expected times below correct by hand.
constexpr std::int64_t hourSeconds = 3600;
const std::string zone = "America/New_York";

// A library row with just a title and a package, so no clips, sound, scene or release are set on
// it here. The package's file name matters: the plan uses it as the episode's id and in the
// address it is stored under.
LibrarySummary summary(const QString& title, const QString& package) {
  LibrarySummary row;
  row.url = QUrl::fromLocalFile(u"/library/"_s + package);
  row.title = title;
  return row;
}

class PostingPlan : public ::testing::Test {
 protected:
  // A machine where the test backend cannot start skips these tests and does not fail them.
  // googletest leaves out the test's body after a skip or a failed assertion here, so no test runs
  // with a null client. The event recorder is shared by the whole process and is emptied because
  // several tests count what it holds.
  void SetUp() override {
    if (!backend.problem().empty()) GTEST_SKIP() << backend.problem();
    std::string problem;
    client = CorvaneTesting::testClient(backend, &problem);
    ASSERT_TRUE(client) << problem;
    Events::recorder().clear();
  }

  // Replaces the library's rows. The tests call it before plan() and make a new plan after each
  // change of rows.
  void episodes(QList<LibrarySummary> rows) { library.publish(Library::State::loaded, std::move(rows)); }

  // The clock and the sign-in are passed as functions that read the fixture's members, so a test
  // can move the time or sign out under a plan that already exists. The locale and zone are fixed,
  // which keeps the date labels the same on any machine. The functions and the pointer refer to
  // the fixture, so it has to outlive the plan.
  PostingPlanData::Seams seams() {
    return {[this] { return now; }, "en_US", zone, [this] { return signedIn; }, &social};
  }
  std::unique_ptr<PostingPlanData> plan(Cadence cadence = Cadence::everyTwoThree, Hour hour = Hour::evening) {
    return std::make_unique<PostingPlanData>(&library, cadence, hour, false, seams());
  }
  // Every TikTok post given an audience.
  static void chooseAll(PostingPlanData& data) {
    for (const auto& post : data.tiktokPosts()) data.chooseAudience(TikTokAudience::friends, post.id);
  }
  // Turns the recorded requests into values that can be compared. A request without a body, such
  // as a GET, becomes null, because parsing an empty text would throw.
  json bodies() {
    json made = json::array();
    for (const auto& request : backend.requests())
      made.push_back({{"method", request["method"]}, {"target", request["target"]},
                      {"body", TestBackend::body(request).empty() ? json() : json::parse(TestBackend::body(request))}});
    return made;
  }

  TestBackend backend;
  std::shared_ptr<Tandry::TandryClient> client;
  // The client does not exist yet when this member is made; SetUp creates it. The function reads
  // the pointer at the time of the call, where a copy taken here would stay null.
  BackendSocial social{[this] { return client; }};
  Library library{u"/library"_s, Library::State::loaded, nullptr, nullptr};
  std::int64_t now = monday;
  bool signedIn = true;
};

// These texts are more than labels: an approved plan is stored with them and loading reads them
// back. Changing one would keep plans stored earlier from being recognised, so each is checked in
// both directions.
TEST_F(PostingPlan, TheCadencesAndHoursWithTheirTexts) {
  const QString cadenceTexts[] = {u"Every 2\u20133 days"_s, u"Twice a week"_s, u"Weekly"_s};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(PostingPlanData::rawValue(PostingPlanData::cadences[i]), cadenceTexts[i]);
    EXPECT_EQ(PostingPlanData::cadenceFromRaw(cadenceTexts[i]), PostingPlanData::cadences[i]);
  }
  EXPECT_EQ(PostingPlanData::cadenceFromRaw(u"Every 2-3 days"_s), std::nullopt) << "a hyphen is not the en dash";
  const QString hourTexts[] = {u"8:00 AM"_s, u"12:30 PM"_s, u"6:00 PM"_s, u"9:00 PM"_s};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(PostingPlanData::rawValue(PostingPlanData::hours[i]), hourTexts[i]);
    EXPECT_EQ(PostingPlanData::hourFromRaw(hourTexts[i]), PostingPlanData::hours[i]);
  }
  EXPECT_EQ(PostingPlanData::hourFromRaw(u"18:00"_s), std::nullopt);
}

// Slots are set by calendar day and wall clock, not by adding 24-hour steps. The platform and
// palette follow the slot's index and not its day, so the four weekly slots of the next test have
// the same ones as the first four here.
TEST_F(PostingPlan, EveryTwoThreeDaysAtSixKeepsTheWallClockHourAcrossTheChangeOfClock) {
  const auto data = plan();
  const auto& queue = data->queue();
  ASSERT_EQ(queue.size(), 8);
  struct Slot {
    const char* day;
    const char* date;
    std::int64_t at;
    P platform;
    Palette palette;
  };
  // 18:00 on the first day is 8 hours after now: 1,803,913,200 + 28,800 = 1,803,942,000. Day 12
  // adds 12 × 86,400 and gives 1,804,978,800. Day 16 would give 1,805,324,400 the same way, but
  // lies after the change of clock and is 3,600 less.
  const Slot slots[] = {
      {"Day 0", "Mon, Mar 1", 1'803'942'000, P::youtube, Palette::midnight},
      {"Day 2", "Wed, Mar 3", 1'804'114'800, P::instagram, Palette::forest},
      {"Day 4", "Fri, Mar 5", 1'804'287'600, P::youtube, Palette::paper},
      {"Day 7", "Mon, Mar 8", 1'804'546'800, P::tiktok, Palette::oxblood},
      {"Day 9", "Wed, Mar 10", 1'804'719'600, P::instagram, Palette::graphite},
      {"Day 12", "Sat, Mar 13", 1'804'978'800, P::youtube, Palette::forest},
      // After the clocks went forward 18:00 is 22:00 UTC, not 23:00.
      {"Day 16", "Wed, Mar 17", 1'805'320'800, P::tiktok, Palette::paper},
      {"Day 19", "Sat, Mar 20", 1'805'580'000, P::instagram, Palette::oxblood},
  };
  for (qsizetype i = 0; i < 8; ++i) {
    const auto& post = queue[i];
    const auto& slot = slots[i];
    EXPECT_EQ(post.id, u"slot-"_s + QString::number(i));
    EXPECT_EQ(post.dayLabel, QString::fromUtf8(slot.day));
    EXPECT_EQ(post.dateLabel, QString::fromUtf8(slot.date));
    EXPECT_EQ(post.scheduledAt, slot.at) << slot.day;
    EXPECT_EQ(post.platform, slot.platform) << slot.day;
    EXPECT_EQ(post.palette, slot.palette) << slot.day;
    EXPECT_EQ(post.tiktokAudience, std::nullopt);
  }
  // Slots 3 and 6. Neither has an audience in a new queue, so the plan cannot be approved until
  // the user has chosen one for each.
  EXPECT_EQ(data->tiktokPosts().size(), 2);
  EXPECT_FALSE(data->allTikTokChosen());
}

TEST_F(PostingPlan, TheOtherCadencesAndHours) {
  const auto data = plan(Cadence::weekly, Hour::noon);
  ASSERT_EQ(data->queue().size(), 4);
  const int days[] = {0, 7, 14, 21};
  const P platforms[] = {P::youtube, P::instagram, P::youtube, P::tiktok};
  const Palette palettes[] = {Palette::midnight, Palette::forest, Palette::paper, Palette::oxblood};
  for (qsizetype i = 0; i < 4; ++i) {
    const auto& post = data->queue()[i];
    EXPECT_EQ(post.dayLabel, u"Day "_s + QString::number(days[i]));
    EXPECT_EQ(post.platform, platforms[i]);
    EXPECT_EQ(post.palette, palettes[i]);
    // 12:30 in New York: 17:30 UTC before the change, 16:30 after.
    const std::int64_t noon = monday - 10 * hourSeconds + 12 * hourSeconds + 1800;
    EXPECT_EQ(post.scheduledAt, noon + days[i] * 24 * hourSeconds - (days[i] >= 14 ? hourSeconds : 0)) << i;
  }
  data->setCadence(Cadence::twiceWeekly);
  QStringList labels;
  for (const auto& post : data->queue()) labels << post.dayLabel;
  EXPECT_EQ(labels, (QStringList{u"Day 0"_s, u"Day 3"_s, u"Day 7"_s, u"Day 10"_s, u"Day 14"_s, u"Day 17"_s, u"Day 21"_s}));
  // Day 0 at 8:00 when it is already 10:00 stays today, in the past.
  data->setHour(Hour::morning);
  // 8:00 is two hours before the fixture's now. The slot is neither moved to the next day nor
  // dropped, so the first post of a plan may lie in the past.
  EXPECT_EQ(data->queue()[0].scheduledAt, monday - 2 * hourSeconds);
  EXPECT_EQ(data->queue()[0].dateLabel, u"Mon, Mar 1"_s);
}

TEST_F(PostingPlan, SettingTheSameChoiceChangesNothing) {
  const auto data = plan();
  QSignalSpy queueChanges(data.get(), &PostingPlanData::queueChanged);
  // Moving the clock first is what makes this test tell something: a needless rebuild would start
  // the queue on Wed, Mar 3, so the unchanged date shows that the old queue was kept.
  now += 2 * 24 * hourSeconds;
  data->setCadence(Cadence::everyTwoThree);
  data->setHour(Hour::evening);
  EXPECT_EQ(queueChanges.count(), 0);
  EXPECT_EQ(data->queue()[0].dateLabel, u"Mon, Mar 1"_s);
  data->setHour(Hour::night);
  EXPECT_EQ(queueChanges.count(), 1);
  EXPECT_EQ(data->queue()[0].dateLabel, u"Wed, Mar 3"_s) << "a rebuild counts from the time it is made";
}

// The picked clips fill the slots they can, in order; the others keep the cycle of the first clip,
// the episode, its scene video and a key takeaway (untitled: two best moments in place of the
// episode and the takeaway, the scene video last), each ready only once what it posts exists.
TEST_F(PostingPlan, TitlesAndCaptionsFollowTheEpisode) {
  const QString first = u"Episode out + first clip"_s, scene = u"Scene video"_s, key = u"Key takeaway"_s;
  const QString again = u"First clip again"_s;  // the episode comes out once
  const QString best1 = u"Best moment #1"_s, best2 = u"Best moment #2"_s, night = u"Night Shift"_s;
  const auto episode = [](const QString& title, QStringList clips, bool audio, bool scene) {
    LibrarySummary row = summary(title, u"Night Shift.corvane"_s);
    row.clips = std::move(clips);
    row.hasAudio = audio;
    row.scene = scene;
    return row;
  };
  QStringList many;
  // Nine clips for eight slots, so the ninth has no place. The first clip does not show its own
  // title either: slot 0 announces the episode together with it.
  for (int i = 0; i < 9; ++i) many << u"Clip "_s + QString::number(i);
  struct Case {
    QList<LibrarySummary> rows;
    QString episodeTitle;
    QStringList titles;
    const char* ready;  // R for "Ready", - for "Not made yet", slot by slot
    QString key;
  };
  // In the third row the second clip takes slot 1 from the episode, so that slot is ready, while
  // slot 5 still posts the episode and waits for its sound. Slots 0 and 4 both post the first clip
  // and become ready together. The blank title of the fifth row counts as no title and brings in
  // the best moments, yet the package still gives the id; with no episode at all the id is
  // "latest".
  const Case cases[] = {
      {{episode(night, {}, true, false), summary(u"Older"_s, u"Older.corvane"_s)},
       night,
       {first, night, scene, key, again, night, scene, key},
       "-R---R--",
       u"Night Shift.corvane"_s},
      {{episode(night, {u"Cold open"_s}, true, true)},
       night,
       {first, night, scene, key, again, night, scene, key},
       "RRR-RRR-",
       u"Night Shift.corvane"_s},
      {{episode(night, {u"Cold open"_s, u"Why trains"_s}, false, false)},
       night,
       {first, u"Why trains"_s, scene, key, again, night, scene, key},
       "RR--R---",
       u"Night Shift.corvane"_s},
      {{episode(night, many, true, true)},
       night,
       {first, many[1], many[2], many[3], many[4], many[5], many[6], many[7]},
       "RRRRRRRR",
       u"Night Shift.corvane"_s},
      {{episode(u" \n\t "_s, {u"Cold open"_s}, true, false)},
       u"Your latest episode"_s,
       {first, best1, best2, scene, again, best1, best2, scene},
       "R---R---",
       u"Night Shift.corvane"_s},
      {{}, u"Your latest episode"_s, {first, best1, best2, scene, again, best1, best2, scene}, "--------", u"latest"_s},
  };
  for (const auto& c : cases) {
    episodes(c.rows);
    const auto data = plan();
    // Before any audience is chosen, a post of what is not made says so, TikTok's among them;
    // a made TikTok post asks for its audience.
    for (qsizetype i = 0; i < data->queue().size(); ++i) {
      const auto& post = data->queue()[i];
      // The order of the checks matters: a post that is not made says so even on TikTok, since an
      // audience for it would not help yet. In the second row slot 3 is TikTok and reads "Not made
      // yet", while slot 6, TikTok with its scene video made, reads "Needs your OK".
      const char* before = c.ready[i] == '-' ? "Not made yet"
                           : post.platform == SocialPlatform::tiktok ? "Needs your OK"
                                                                     : "Ready";
      EXPECT_EQ(data->statusTag(post).text.toStdString(), before) << c.key.toStdString() << " slot " << i;
    }
    // With the audiences given, the tag depends on nothing but what exists, so the same row of
    // letters can be checked again for all slots.
    chooseAll(*data);
    EXPECT_EQ(data->episodeTitle(), c.episodeTitle);
    EXPECT_EQ(data->episodeId(), c.key);
    ASSERT_EQ(data->queue().size(), c.titles.size());
    for (qsizetype i = 0; i < data->queue().size(); ++i) {
      const auto& post = data->queue()[i];
      EXPECT_EQ(post.title.toStdString(), c.titles[i].toStdString()) << c.key.toStdString() << " slot " << i;
      EXPECT_EQ(post.caption, post.title + u" \u2014 "_s + c.episodeTitle);
      EXPECT_EQ(data->statusTag(post).text.toStdString(), c.ready[i] == 'R' ? "Ready" : "Not made yet")
          << c.titles.join(u", "_s).toStdString() << " slot " << i;
    }
  }
  // The heading joins the placeholder as a phrase of its own.
  episodes({});
  EXPECT_EQ(plan()->line(), u"For your latest episode: three weeks of clips and captions, approved once."_s);
  episodes({episode(night, {}, false, false)});
  EXPECT_EQ(plan()->line(), u"For Night Shift: three weeks of clips and captions, approved once."_s);
}

// The plan is for the episode being released: the one with a release time (the soonest ahead),
// else the newest with clips, not a newer draft; its posts are what it has, ready only once made
// (a scene video only once its reading is recorded), and Day 0 is the day of its release.
TEST_F(PostingPlan, ThePlanIsForTheEpisodeBeingReleasedAndWhatItHas) {
  const LibrarySummary draft = summary(u"New draft"_s, u"Draft.corvane"_s);
  LibrarySummary clipped = summary(u"Night Shift"_s, u"Night.corvane"_s);
  clipped.clips = {u"Cold open"_s, u"Why trains"_s};
  // The draft comes first in the list as the newer one. It is passed over because it has no clips.
  episodes({draft, clipped});
  auto data = plan();
  EXPECT_EQ(data->episodeId(), u"Night.corvane"_s) << "the newest with clips";
  // The episode has two clips, which fill slots 0 and 1. Slot 2 therefore keeps its place in the
  // cycle, the scene video.
  EXPECT_EQ(data->queue()[2].title, u"Scene video"_s);
  EXPECT_EQ(data->statusTag(data->queue()[2]), (PostingPlanData::Tag{u"Not made yet"_s, u"sf:scissors"_s, u"neutral"_s}))
      << "no scene was recorded";
  EXPECT_EQ(data->statusTag(data->queue()[0]), (PostingPlanData::Tag{u"Ready"_s, {}, u"neutral"_s}));
  EXPECT_EQ(data->queue()[0].dateLabel, u"Mon, Mar 1"_s) << "no release: Day 0 is today";
  clipped.scene = true;
  episodes({draft, clipped});
  data = plan();
  EXPECT_EQ(data->queue()[2].title, u"Scene video"_s);
  EXPECT_EQ(data->statusTag(data->queue()[2]), (PostingPlanData::Tag{u"Ready"_s, {}, u"neutral"_s}));

  LibrarySummary friday = summary(u"Out Friday"_s, u"Friday.corvane"_s);
  // Four days after Mon, Mar 1 is Fri, Mar 5. The queue counts from that day, so its second slot,
  // two days on, is Sun, Mar 7.
  friday.status.release = now + 4 * 24 * hourSeconds;
  LibrarySummary later = summary(u"Out later"_s, u"Later.corvane"_s);
  later.status.release = now + 30 * 24 * hourSeconds;
  // The later release stands before the sooner one and the episode with clips is there too, so
  // neither the place in the list nor having clips can explain the choice.
  episodes({draft, later, friday, clipped});
  data = plan();
  EXPECT_EQ(data->episodeId(), u"Friday.corvane"_s) << "the soonest release ahead";
  EXPECT_EQ(data->queue()[0].dayLabel, u"Day 0"_s);
  EXPECT_EQ(data->queue()[0].dateLabel, u"Fri, Mar 5"_s) << "Day 0 is the release day";
  EXPECT_EQ(data->queue()[1].dateLabel, u"Sun, Mar 7"_s);
  // It has no clips yet: its posts say so rather than "Ready".
  EXPECT_EQ(data->queue()[0].title, u"Episode out + first clip"_s);
  EXPECT_EQ(data->statusTag(data->queue()[0]), (PostingPlanData::Tag{u"Not made yet"_s, u"sf:scissors"_s, u"neutral"_s}));

  // An episode already out is planned from now.
  friday.status.release = now - 24 * hourSeconds;
  episodes({draft, friday});
  data = plan();
  EXPECT_EQ(data->episodeId(), u"Friday.corvane"_s);
  EXPECT_EQ(data->queue()[0].dateLabel, u"Mon, Mar 1"_s);
}

TEST_F(PostingPlan, AudiencesStayWithTheirSlot) {
  const auto data = plan();
  // An audience is kept under the slot's id and not with the post, which is made anew at each
  // change of hour or cadence. Slot 3 is a TikTok post in both cadences used here, so its choice
  // holds through all three changes.
  data->chooseAudience(TikTokAudience::onlyMe, u"slot-3"_s);
  data->chooseAudience(TikTokAudience::everyone, u"slot-99"_s);  // none such: nothing
  data->setHour(Hour::morning);
  EXPECT_EQ(data->queue()[3].tiktokAudience, TikTokAudience::onlyMe);
  data->setCadence(Cadence::weekly);
  ASSERT_EQ(data->queue().size(), 4);
  EXPECT_EQ(data->queue()[3].tiktokAudience, TikTokAudience::onlyMe);
  EXPECT_TRUE(data->allTikTokChosen()) << "slot 3 is weekly's only TikTok post";
  data->setCadence(Cadence::everyTwoThree);
  EXPECT_FALSE(data->allTikTokChosen()) << "slot 6 has none";
  // No episode has a clip to post yet: the TikTok post without an audience says so too.
  EXPECT_EQ(data->statusTag(data->queue()[6]), (PostingPlanData::Tag{u"Not made yet"_s, u"sf:scissors"_s, u"neutral"_s}));
  EXPECT_EQ(data->statusTag(data->queue()[3]), (PostingPlanData::Tag{u"Not made yet"_s, u"sf:scissors"_s, u"neutral"_s}));
  // Choices stay in the model until the plan is approved; nothing before that talks to the
  // backend.
  EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(PostingPlan, ApprovalIsRefusedWithoutEveryTikTokAudienceOrAnAccount) {
  const auto data = plan();
  data->chooseAudience(TikTokAudience::friends, u"slot-3"_s);
  // Slot 6 is still without an audience. approve() ends without a request and without a problem
  // text, so the caller has to look at canApprove() or saved() to know.
  finished(data->approve());
  EXPECT_FALSE(data->saved());
  EXPECT_FALSE(data->canApprove());
  chooseAll(*data);
  signedIn = false;
  EXPECT_FALSE(data->canApprove());
  finished(data->approve());
  finished(data->load());
  EXPECT_EQ(backend.requests().size(), 0u) << "signed out, nothing is asked";
  EXPECT_FALSE(data->saved());
  // The same plan can be approved again at once. The sign-in is asked for each time, so no rebuild
  // is needed after signing in.
  signedIn = true;
  EXPECT_TRUE(data->canApprove());
}

TEST_F(PostingPlan, ApprovingStoresTheWholePlanUnderThePackageName) {
  episodes({summary(u"Night Shift"_s, u"Night Shift #1.corvane"_s)});
  // The answer deliberately differs from what is sent, with another episode id and no posts. The
  // tag further down still counts 4 posts, so the plan keeps its own queue and takes just the
  // confirmation from the answer.
  json stored = {{"approved", true}, {"cadence", "Weekly"}, {"episodeId", "x"}, {"hour", "6:00 PM"}, {"posts", json::array()}};
  // The package name is one segment of the address, so its space and its # are percent-encoded. A
  // bare # would begin a fragment and cut the name off at "Night Shift ".
  backend.answer(json::array({answer(200, stored, "/social/plans/Night%20Shift%20%231.corvane", "PUT")}));
  const auto data = plan(Cadence::weekly);
  data->chooseAudience(TikTokAudience::onlyMe, u"slot-3"_s);
  // The approval is started but not waited for, so the state in between can be seen. While it is
  // under way a second approve() returns without sending, which the single recorded request
  // further down confirms.
  auto first = data->approve();
  EXPECT_TRUE(data->saving());
  EXPECT_FALSE(data->canApprove());
  finished(data->approve());  // while saving: nothing
  finished(std::move(first));
  EXPECT_FALSE(data->saving());
  EXPECT_TRUE(data->saved());
  EXPECT_EQ(data->problem(), std::nullopt);
  EXPECT_EQ(data->approvedTag(), u"Plan approved \u00b7 4 posts scheduled"_s);
  const auto sent = bodies();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "PUT");
  EXPECT_EQ(sent[0]["target"], "/social/plans/Night%20Shift%20%231.corvane");
  const json& body = sent[0]["body"];
  EXPECT_EQ(body["approved"], true);
  EXPECT_EQ(body["cadence"], "Weekly");
  EXPECT_EQ(body["hour"], "6:00 PM");
  ASSERT_EQ(body["posts"].size(), 4u);
  // The whole object is compared, so this also shows that a post for another platform has no
  // tiktokAudience key, not even a null one. The time is sent in UTC: 18:00 in New York is 23:00
  // on Mar 1 and, after the clocks change, 22:00 on Mar 22.
  EXPECT_EQ(body["posts"][0], (json{{"caption", "Episode out + first clip \u2014 Night Shift"},
                                    {"dayLabel", "Day 0"},
                                    {"palette", "midnight"},
                                    {"platform", "youtube"},
                                    {"scheduledAt", "2027-03-01T23:00:00Z"},
                                    {"title", "Episode out + first clip"}}));
  EXPECT_EQ(body["posts"][3]["platform"], "tiktok");
  EXPECT_EQ(body["posts"][3]["tiktokAudience"], "only_me");
  EXPECT_EQ(body["posts"][3]["scheduledAt"], "2027-03-22T22:00:00Z");
  const auto& events = Events::recorder().events();
  // One event for two calls of approve(): it is recorded for the approval that was stored, not for
  // the call.
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].name, u"posting_plan_approved"_s);
  EXPECT_EQ(events[0].properties.value(u"posts"_s).toInteger(), 4);
  // A changed audience makes the plan no longer approved.
  data->chooseAudience(TikTokAudience::everyone, u"slot-3"_s);
  EXPECT_FALSE(data->saved());
}

TEST_F(PostingPlan, AFailedApprovalSaysWhyAndKeepsThePlanAsItWas) {
  // The answers are used in this order. A 409 is shown as a missing TikTok audience although the
  // model has them all, so the backend's own refusal gets that text too; the other failures share
  // the general one. The last answer is a 200 without the plan's other fields and must not count
  // as stored.
  backend.answer(json::array({answer(409, {{"error", "conflict"}}, "/social/plans/latest", "PUT"),
                              answer(500, {{"error", "server_error"}}, "/social/plans/latest", "PUT"),
                              answer(200, {{"approved", true}}, "/social/plans/latest", "PUT")}));
  const auto data = plan(Cadence::weekly);
  chooseAll(*data);
  finished(data->approve());
  EXPECT_EQ(data->problem(), u"Choose who can see every TikTok post before approving."_s);
  EXPECT_FALSE(data->saved());
  finished(data->approve());
  EXPECT_EQ(data->problem(), u"Could not save your posting plan. Check your connection and try again."_s);
  finished(data->approve());
  EXPECT_EQ(data->problem(), u"Could not save your posting plan. Check your connection and try again."_s)
      << "an answer that does not read is a failure too";
  EXPECT_FALSE(data->saved());
  EXPECT_FALSE(data->saving());
  // Nothing is recorded for an approval that failed, so the count of approved plans stays true.
  EXPECT_EQ(Events::recorder().events().size(), 0);
}

TEST_F(PostingPlan, PausingIsStoredBeforeThePlanShowsPaused) {
  const json paused = {{"approved", false}, {"cadence", "Weekly"}, {"episodeId", "latest"}, {"hour", "6:00 PM"},
                       {"posts", json::array()}};
  json approved = paused;
  approved["approved"] = true;
  // Pausing sends the whole plan again with approved set to false; it has no address of its own.
  // The failed pause in the middle has to leave the plan shown as approved, because the backend
  // would still post it.
  backend.answer(json::array({answer(200, approved, "/social/plans/latest", "PUT"),
                              answer(500, {{"error", "server_error"}}, "/social/plans/latest", "PUT"),
                              answer(200, paused, "/social/plans/latest", "PUT")}));
  const auto data = plan(Cadence::weekly);
  chooseAll(*data);
  finished(data->approve());
  ASSERT_TRUE(data->saved());
  finished(data->pause());
  EXPECT_TRUE(data->saved()) << "the backend did not take the pause";
  EXPECT_EQ(data->problem(), u"Could not save your posting plan. Check your connection and try again."_s);
  finished(data->pause());
  EXPECT_FALSE(data->saved());
  // A success clears the text left by the failure before it.
  EXPECT_EQ(data->problem(), std::nullopt);
  const auto sent = bodies();
  ASSERT_EQ(sent.size(), 3u);
  // Starts at 1, after the approval, and compares both pauses with it: the posts must be stored
  // unchanged.
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(sent[i]["method"], "PUT");
    EXPECT_EQ(sent[i]["body"]["approved"], false);
    EXPECT_EQ(sent[i]["body"]["posts"], sent[0]["body"]["posts"]) << "the same posts";
  }
  EXPECT_EQ(Events::recorder().events().size(), 1) << "only the approval is counted";
  finished(data->pause());
  EXPECT_EQ(backend.requests().size(), 3u) << "a paused plan sends no second pause";
}

TEST_F(PostingPlan, LoadingAStoredPlanAndItsFallbacks) {
  const auto item = [](const char* id, const char* platform, const char* palette, const char* at,
                       std::optional<const char*> audience) {
    json made = {{"id", id},         {"dayLabel", std::string("Day ") + id}, {"title", "T"},
                 {"caption", "C"},   {"platform", platform},                 {"palette", palette},
                 {"episodeId", "e"}, {"state", "scheduled"},                  {"scheduledAt", at}};
    // The key is left out when there is no audience, as in the plans the model sends, and is not
    // written as null.
    if (audience) made["tiktokAudience"] = *audience;
    return made;
  };
  // The third post has nothing that reads: its platform becomes Instagram, its palette midnight
  // and its time now, and "onlyMe" is dropped because the stored form is "only_me". One unknown
  // value therefore does not cost the post or the plan. The fourth has a time with an offset:
  // 12:00 at -05:00 is 17:00 UTC, which is 1,804,611,600.
  const json posts = json::array({item("1", "youtube", "forest", "2027-03-02T23:00:00Z", std::nullopt),
                                  item("2", "tiktok", "paper", "2027-03-05T23:00:00Z", "friends"),
                                  item("3", "vine", "neon", "next tuesday", "onlyMe"),
                                  item("4", "YouTube", "oxblood", "2027-03-09T12:00:00-05:00", std::nullopt)});
  // The first answer is for the first plan below, the other two for the plan named fresh.
  backend.answer(json::array(
      {answer(200, {{"approved", true}, {"cadence", "Fortnightly"}, {"hour", "9:00 PM"}, {"episodeId", "latest"},
                    {"posts", posts}},
              "/social/plans/latest", "GET"),
       answer(200, {{"approved", true}, {"cadence", "Weekly"}, {"hour", "8:00 AM"}, {"episodeId", "latest"},
                    {"posts", json::array()}},
              "/social/plans/latest", "GET"),
       answer(500, {{"error", "server_error"}}, "/social/plans/latest", "GET")}));
  const auto data = plan();
  finished(data->load());
  EXPECT_EQ(data->cadence(), Cadence::everyTwoThree) << "a cadence text naming none keeps the choice";
  // The fields are read separately: the hour is taken from the same answer whose cadence was not
  // understood.
  EXPECT_EQ(data->hour(), Hour::night);
  EXPECT_TRUE(data->saved());
  const auto& queue = data->queue();
  ASSERT_EQ(queue.size(), 4);
  // The day label is the stored one, while the date label is worked out from the time in the
  // plan's zone: 23:00 UTC on Mar 2 is 18:00 that day in New York.
  EXPECT_EQ(queue[0], (ScheduledPost{u"1"_s, u"Day 1"_s, u"Tue, Mar 2"_s, u"T"_s, u"C"_s, P::youtube,
                                     Palette::forest, 1'803'942'000 + 24 * hourSeconds, std::nullopt}));
  EXPECT_EQ(queue[1].platform, P::tiktok);
  EXPECT_EQ(queue[1].tiktokAudience, TikTokAudience::friends);
  EXPECT_EQ(queue[2].platform, P::instagram);
  EXPECT_EQ(queue[2].palette, Palette::midnight);
  EXPECT_EQ(queue[2].scheduledAt, monday) << "a time that does not read is now";
  EXPECT_EQ(queue[2].dateLabel, u"Mon, Mar 1"_s);
  EXPECT_EQ(queue[2].tiktokAudience, std::nullopt);
  EXPECT_EQ(queue[3].platform, P::instagram) << "only the exact platform text reads";
  EXPECT_EQ(queue[3].scheduledAt, 1'804'611'600);
  EXPECT_EQ(data->statusTag(queue[0]).text, u"Scheduled"_s);

  // An empty stored plan and a failure leave the plan as it is.
  const auto fresh = plan();
  const auto local = fresh->queue();
  // This answer is approved, weekly and at 8:00, but has no posts. It is ignored as a whole:
  // taking over the cadence or the approval alone would show a local queue as scheduled when the
  // backend holds none. The second load gets the 500.
  finished(fresh->load());
  finished(fresh->load());
  EXPECT_EQ(fresh->queue(), local);
  EXPECT_FALSE(fresh->saved());
  EXPECT_EQ(fresh->cadence(), Cadence::everyTwoThree);
  EXPECT_EQ(fresh->hour(), Hour::evening);
  EXPECT_EQ(fresh->problem(), std::nullopt) << "loading is silent";
}

TEST_F(PostingPlan, AStoredPlanThatIsNotApprovedLoadsPaused) {
  const json post = {{"id", "s"},        {"dayLabel", "Day 0"}, {"title", "T"},         {"caption", "C"},
                     {"platform", "tiktok"}, {"palette", "paper"}, {"episodeId", "e"}, {"state", "paused"},
                     {"scheduledAt", "2027-03-01T23:00:00Z"}};
  // The plan is approved first so that saved() is true before the load. Otherwise its being false
  // afterwards could not show that the stored state was taken over.
  const json taken = {{"approved", true}, {"cadence", "Weekly"}, {"episodeId", "latest"}, {"hour", "6:00 PM"},
                      {"posts", json::array()}};
  backend.answer(json::array({answer(200, taken, "/social/plans/latest", "PUT"),
                              answer(200, {{"approved", false}, {"cadence", "Weekly"}, {"hour", "8:00 AM"},
                                           {"episodeId", "latest"}, {"posts", {post}}},
                                     "/social/plans/latest", "GET")}));
  const auto data = plan();
  chooseAll(*data);
  finished(data->approve());
  ASSERT_TRUE(data->saved());
  finished(data->load());
  EXPECT_EQ(data->cadence(), Cadence::weekly);
  EXPECT_EQ(data->hour(), Hour::morning);
  EXPECT_FALSE(data->saved());
  // The stored posts replace the eight made locally; they are not merged. The one that arrives is
  // for TikTok without an audience, so the plan cannot be approved again until one is chosen.
  ASSERT_EQ(data->queue().size(), 1);
  EXPECT_FALSE(data->allTikTokChosen());
  // Paused, its post of a clip the library has not made says so before it asks for an audience.
  EXPECT_EQ(data->statusTag(data->queue()[0]).text, u"Not made yet"_s);
}

}  // namespace posting_plan
