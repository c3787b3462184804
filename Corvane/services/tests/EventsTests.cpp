// Every product analytics event: its name, its properties and their JSON kinds, and the platform.
#include "EventRecorder.hpp"
#include "Events.hpp"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

using namespace Corvane;
using namespace Qt::StringLiterals;

namespace {

// One row of the table below: the call to make and the single event it has to produce.
struct Case {
  std::function<void()> send;
  QString name;
  const char* properties;  // the whole map, as JSON
};

// Puts a recorder of its own in place for each test, so no test sees another's events.
class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override { Events::setAnalytics(&recorder); }
  // `Events` holds on to the pointer beyond the test, while the recorder goes with the fixture, so
  // it is taken out first.
  void TearDown() override { Events::setAnalytics(nullptr); }
  EventRecorder recorder;
};

// Text that does not parse gives an empty object. As each expected event has at least a platform,
// a mistyped row fails its comparison instead of passing unnoticed.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

}  // namespace

// Compares whole property maps, so a missing, extra or renamed property fails as much as a wrong
// value; the order of the keys does not matter.
TEST_F(EventsTest, EachEventCarriesItsPropertiesAndThePlatform) {
  // Some numbers are unusual on purpose of the check: a count of 0 and a plan of -2 posts have to
  // arrive as given, neither left out nor clamped.
  const std::vector<Case> cases = {
      {[] { Events::producerStarted(u"claudeCode"_s, u"chat"_s); }, u"producer_started"_s,
       R"({"brain":"claudeCode","job":"chat","platform":"mac"})"},
      {[] { Events::producerFinished(u"codex"_s, u"script"_s, 42); }, u"producer_finished"_s,
       R"({"brain":"codex","job":"script","seconds":42,"platform":"mac"})"},
      {[] { Events::producerFailed(u"hosted"_s, u"dig"_s, u"signed_out"_s); }, u"producer_failed"_s,
       R"({"brain":"hosted","job":"dig","reason":"signed_out","platform":"mac"})"},
      {[] { Events::signInStarted(u"email"_s); }, u"sign_in_started"_s, R"({"way":"email","platform":"mac"})"},
      {[] { Events::signInFinished(u"email"_s); }, u"sign_in_finished"_s, R"({"way":"email","platform":"mac"})"},
      {[] { Events::signInFailed(u"email"_s, u"network"_s); }, u"sign_in_failed"_s,
       R"({"way":"email","reason":"network","platform":"mac"})"},
      {[] { Events::signUpStarted(u"email"_s); }, u"sign_up_started"_s, R"({"way":"email","platform":"mac"})"},
      {[] { Events::signUpFinished(u"email"_s); }, u"sign_up_finished"_s, R"({"way":"email","platform":"mac"})"},
      {[] { Events::signUpFailed(u"email"_s, u"signup_failed"_s); }, u"sign_up_failed"_s,
       R"({"way":"email","reason":"signup_failed","platform":"mac"})"},
      {[] { Events::transcriptStarted(2, 31); }, u"transcript_started"_s,
       R"({"voices":2,"minutes":31,"platform":"mac"})"},
      {[] { Events::transcriptFinished(2, 31, 95); }, u"transcript_finished"_s,
       R"({"voices":2,"minutes":31,"seconds":95,"platform":"mac"})"},
      {[] { Events::transcriptFailed(u"network"_s); }, u"transcript_failed"_s,
       R"({"reason":"network","platform":"mac"})"},
      {[] { Events::coversStarted(6); }, u"covers_started"_s, R"({"count":6,"platform":"mac"})"},
      {[] { Events::coversFinished(0); }, u"covers_finished"_s, R"({"count":0,"platform":"mac"})"},
      {[] { Events::coversFailed(u"download"_s); }, u"covers_failed"_s, R"({"reason":"download","platform":"mac"})"},
      {[] { Events::sceneArtStarted(3, true); }, u"scene_art_started"_s,
       R"({"scenes":3,"motion":true,"platform":"mac"})"},
      {[] { Events::sceneArtFinished(3, false); }, u"scene_art_finished"_s,
       R"({"scenes":3,"motion":false,"platform":"mac"})"},
      {[] { Events::sceneArtFailed(u"network"_s, true); }, u"scene_art_failed"_s,
       R"({"reason":"network","motion":true,"platform":"mac"})"},
      {[] { Events::rebuildStarted(1); }, u"rebuild_started"_s, R"({"minutes":1,"platform":"mac"})"},
      {[] { Events::rebuildFinished(12, 340); }, u"rebuild_finished"_s,
       R"({"minutes":12,"guarded_words":340,"platform":"mac"})"},
      {[] { Events::rebuildFailed(u"network"_s); }, u"rebuild_failed"_s, R"({"reason":"network","platform":"mac"})"},
      // The two events that name a social network carry it as their platform, and no "mac".
      {[] { Events::socialConnectStarted(u"youtube"_s); }, u"social_connect_started"_s, R"({"platform":"youtube"})"},
      {[] { Events::postScheduled(u"tiktok"_s, false); }, u"post_scheduled"_s, R"({"platform":"tiktok","now":false})"},
      {[] { Events::postingPlanApproved(-2); }, u"posting_plan_approved"_s, R"({"posts":-2,"platform":"mac"})"},
  };
  for (const auto& c : cases) {
    // Leaves only this row's event in the recorder, so the size and the first entry below speak of
    // this call alone.
    recorder.clear();
    c.send();
    // Ends the test when nothing was recorded, since `front` needs an entry; it also catches an
    // event sent twice.
    ASSERT_EQ(recorder.events().size(), 1) << c.name.toStdString();
    const auto& event = recorder.events().front();
    EXPECT_EQ(event.name, c.name);
    EXPECT_EQ(event.properties, json(c.properties))
        << c.name.toStdString() << ": " << QJsonDocument(event.properties).toJson(QJsonDocument::Compact).toStdString();
  }
}

// Uses false and 0, the values easiest to mix up if a flag were stored as a number or a count as a
// flag.
TEST_F(EventsTest, FlagsAreBooleansAndCountsNumbers) {
  Events::postScheduled(u"instagram"_s, false);
  Events::coversStarted(0);
  ASSERT_EQ(recorder.events().size(), 2);
  EXPECT_TRUE(recorder.events()[0].properties.value(u"now"_s).isBool());
  EXPECT_TRUE(recorder.events()[1].properties.value(u"count"_s).isDouble());
  EXPECT_EQ(recorder.events()[1].properties.value(u"count"_s).toDouble(), 0.0);
}

// Stands outside the fixture because it needs no analytics set: a null module sends events to the
// recorder that `Events` itself holds.
TEST(EventsDefault, WithoutAnalyticsModuleEventsGoToTheRecorder) {
  Events::setAnalytics(nullptr);
  // That recorder is shared across the process, so it is cleared before the count and again at the
  // end, leaving nothing for other tests.
  Events::recorder().clear();
  Events::signInStarted(u"email"_s);
  ASSERT_EQ(Events::recorder().events().size(), 1);
  EXPECT_EQ(Events::recorder().events().front().name, u"sign_in_started"_s);
  Events::recorder().clear();
}

// The gate is asked at each send. Two events are sent while it says no and one after it says yes;
// a total of 1 shows that the first two were dropped, not queued.
TEST_F(EventsTest, NothingGoesOutWhileTheGateSaysNoAndNothingIsKeptForLater) {
  bool signedIn = false;
  Events::sendOnlyWhile([&] { return signedIn; });
  Events::signInStarted(u"email"_s);
  Events::coversStarted(2);
  EXPECT_TRUE(recorder.events().isEmpty());
  signedIn = true;
  Events::coversFinished(2);
  // Removed before the assertion, which returns from the test when it fails: the gate refers to
  // the local `signedIn` and must not outlive it.
  Events::sendOnlyWhile(nullptr);
  ASSERT_EQ(recorder.events().size(), 1);
  EXPECT_EQ(recorder.events().front().name, u"covers_finished"_s);
}
