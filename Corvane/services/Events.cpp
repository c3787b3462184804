/*
 * Turns each application event into a name with JSON properties and passes it to send(), which
 * drops it while the gate says no, fills in the platform and calls capture() on the current sink.
 * Sink and gate are plain process-wide variables, set through setAnalytics() and sendOnlyWhile().
 */
#include "Events.hpp"

#include "EventRecorder.hpp"

using namespace Qt::StringLiterals;

namespace Corvane::Events {

namespace {

// Not owned: the object must outlive its use here or be replaced first. Null sends events to the
// recorder again.
UsageAnalytics* chosen = nullptr;
// Empty means no gate. It is asked again for every event, so a changed answer counts from the next
// event on.
std::function<bool()> sending;

// Counts travel as JSON numbers (doubles): whole counts up to 2^53 stay exact.
QJsonValue number(std::int64_t value) { return QJsonValue(static_cast<double>(value)); }

void send(const QString& name, QJsonObject properties) {
  // The emptiness test has to come first: calling an empty std::function throws.
  if (sending && !sending()) return;
  if (!properties.contains(u"platform"_s)) properties.insert(u"platform"_s, u"mac"_s);
  analytics().capture(name, properties);
}

}  // namespace

void setAnalytics(UsageAnalytics* analytics) { chosen = analytics; }
void sendOnlyWhile(std::function<bool()> allowed) { sending = std::move(allowed); }

EventRecorder& recorder() {
  // Made on the first call and kept for the life of the process; its events pile up until clear()
  // is called on it.
  static EventRecorder kept;
  return kept;
}

// Chosen at each call, so a new sink takes effect at once, but events already recorded are not
// passed on to it.
UsageAnalytics& analytics() { return chosen ? *chosen : recorder(); }

void producerStarted(const QString& brain, const QString& job) {
  send(u"producer_started"_s, {{u"brain"_s, brain}, {u"job"_s, job}});
}
void producerFinished(const QString& brain, const QString& job, std::int64_t seconds) {
  send(u"producer_finished"_s, {{u"brain"_s, brain}, {u"job"_s, job}, {u"seconds"_s, number(seconds)}});
}
void producerFailed(const QString& brain, const QString& job, const QString& reason) {
  send(u"producer_failed"_s, {{u"brain"_s, brain}, {u"job"_s, job}, {u"reason"_s, reason}});
}
void signInStarted(const QString& way) { send(u"sign_in_started"_s, {{u"way"_s, way}}); }
void signInFinished(const QString& way) { send(u"sign_in_finished"_s, {{u"way"_s, way}}); }
void signInFailed(const QString& way, const QString& reason) {
  send(u"sign_in_failed"_s, {{u"way"_s, way}, {u"reason"_s, reason}});
}
void signUpStarted(const QString& way) { send(u"sign_up_started"_s, {{u"way"_s, way}}); }
void signUpFinished(const QString& way) { send(u"sign_up_finished"_s, {{u"way"_s, way}}); }
void signUpFailed(const QString& way, const QString& reason) {
  send(u"sign_up_failed"_s, {{u"way"_s, way}, {u"reason"_s, reason}});
}
void transcriptStarted(std::int64_t voices, std::int64_t minutes) {
  send(u"transcript_started"_s, {{u"voices"_s, number(voices)}, {u"minutes"_s, number(minutes)}});
}
// Repeats the voices and minutes of the start event, so a finish can be read without being matched
// to its start.
void transcriptFinished(std::int64_t voices, std::int64_t minutes, std::int64_t seconds) {
  send(u"transcript_finished"_s,
       {{u"voices"_s, number(voices)}, {u"minutes"_s, number(minutes)}, {u"seconds"_s, number(seconds)}});
}
void transcriptFailed(const QString& reason) { send(u"transcript_failed"_s, {{u"reason"_s, reason}}); }
void coversStarted(std::int64_t count) { send(u"covers_started"_s, {{u"count"_s, number(count)}}); }
void coversFinished(std::int64_t count) { send(u"covers_finished"_s, {{u"count"_s, number(count)}}); }
void coversFailed(const QString& reason) { send(u"covers_failed"_s, {{u"reason"_s, reason}}); }
void sceneArtStarted(std::int64_t scenes, bool motion) {
  send(u"scene_art_started"_s, {{u"scenes"_s, number(scenes)}, {u"motion"_s, motion}});
}
void sceneArtFinished(std::int64_t scenes, bool motion) {
  send(u"scene_art_finished"_s, {{u"scenes"_s, number(scenes)}, {u"motion"_s, motion}});
}
// The reason takes the place of the scene count, while the motion flag stays, so failures can be
// compared with starts of the same kind.
void sceneArtFailed(const QString& reason, bool motion) {
  send(u"scene_art_failed"_s, {{u"reason"_s, reason}, {u"motion"_s, motion}});
}
void rebuildStarted(std::int64_t minutes) { send(u"rebuild_started"_s, {{u"minutes"_s, number(minutes)}}); }
void rebuildFinished(std::int64_t minutes, std::int64_t guardedWords) {
  send(u"rebuild_finished"_s, {{u"minutes"_s, number(minutes)}, {u"guarded_words"_s, number(guardedWords)}});
}
void rebuildFailed(const QString& reason) { send(u"rebuild_failed"_s, {{u"reason"_s, reason}}); }
// The property has the same key that send() fills in, so the social platform given here stands and
// "mac" is not added. postScheduled() relies on this too.
void socialConnectStarted(const QString& platform) { send(u"social_connect_started"_s, {{u"platform"_s, platform}}); }
void postScheduled(const QString& platform, bool now) {
  send(u"post_scheduled"_s, {{u"platform"_s, platform}, {u"now"_s, now}});
}
void postingPlanApproved(std::int64_t posts) { send(u"posting_plan_approved"_s, {{u"posts"_s, number(posts)}}); }

}  // namespace Corvane::Events
