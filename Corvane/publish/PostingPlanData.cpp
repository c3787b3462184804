/*
 * Turns the library's current episode into a queue of dated social posts, lets the user adjust
 * rhythm, hour and TikTok audience, and exchanges the plan with the social service. start() runs
 * once, from the constructor with arguments or from componentComplete, and builds the first queue;
 * a new cadence, hour or episode builds it again. load() then replaces that local queue with a
 * stored plan if there is one, and approve() and pause() both send the queue through store(). The
 * setters at the end compare before they assign, so signals go out on real changes, and posts()
 * and tiktokRows() flatten the queue into rows for the interface.
 */
#include "PostingPlanData.hpp"

#include "AppRouter.hpp"
#include "Events.hpp"
#include "Library.hpp"
#include "PublishTexts.hpp"
#include "SignInState.hpp"
#include "SocialService.hpp"
#include "SocialTime.hpp"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace T = PublishTexts;

namespace {

// Lets a task run on with nobody awaiting it. The context guards the empty callback, not the
// coroutine itself, which may resume after the object is gone; that is why load() and store()
// check a QPointer after their wait.
void detach(QCoro::Task<> task, QObject* context) { QCoro::connect(std::move(task), context, [] {}); }

icu::Locale icuLocale(const std::string& name) {
  return name.empty() ? icu::Locale::getDefault() : icu::Locale::createCanonical(name.c_str());
}

// The caller owns the returned zone. Both uses in Calendar hand it to an ICU object that adopts
// it, so it must not be deleted there as well. ICU answers an unknown zone name with a zone that
// keeps GMT rather than with null.
icu::TimeZone* icuZone(const std::string& zone) {
  return zone.empty() ? icu::TimeZone::createDefault()
                      : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone));
}

constexpr double millisecondsPerSecond = 1000.0;

// Whole seconds of an ICU date, when it is a number that fits.
std::optional<std::int64_t> seconds(UDate date) {
  // Floor rather than a cast, so times before 1970 round down too: -1 ms becomes second -1, where
  // a cast would give 0.
  const double whole = std::floor(date / millisecondsPerSecond);
  // The largest int64 has no exact double and rounds up to 2^63, so the upper test must be >=;
  // with > that value would pass and the cast below would be undefined. The lower limit is exact
  // and may be equal.
  if (!std::isfinite(whole) || whole < static_cast<double>(std::numeric_limits<std::int64_t>::min()) ||
      whole >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

QString platformIcon(SocialPlatform platform) {
  switch (platform) {
    case SocialPlatform::instagram:
      return u"sf:camera"_s;
    case SocialPlatform::tiktok:
      return u"sf:music.note"_s;
    case SocialPlatform::youtube:
      return u"sf:play.rectangle.fill"_s;
  }
  return {};
}

QString platformLabel(SocialPlatform platform) {
  switch (platform) {
    case SocialPlatform::instagram:
      return T::instagramReels;
    case SocialPlatform::tiktok:
      return T::tiktok;
    case SocialPlatform::youtube:
      return T::youtubeShorts;
  }
  return {};
}

}  // namespace

// The ICU calendar and date format, both in the zone and locale of the seams. Either pointer is
// null when ICU could not make it: without the calendar rebuildQueue gives the posts the start
// time, and without the format dateLabel is empty.
struct PostingPlanData::Calendar {
  std::unique_ptr<icu::Calendar> calendar;
  std::unique_ptr<icu::SimpleDateFormat> format;

  explicit Calendar(const Seams& seams) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.reset(icu::Calendar::createInstance(icuZone(seams.zone), icuLocale(seams.locale), status));
    if (U_FAILURE(status)) {
      calendar.reset();
    } else {
      // A wall-clock time a change of clock skips is the next one that exists; one it repeats is
      // the first.
      calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
      calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    }
    // ICU calls do nothing when handed a failed status, so it is reset here; otherwise a failed
    // calendar would take the format down with it.
    status = U_ZERO_ERROR;
    format = std::make_unique<icu::SimpleDateFormat>(u"EEE, MMM d", icuLocale(seams.locale), status);
    if (U_FAILURE(status))
      format.reset();
    else
      format->adoptTimeZone(icuZone(seams.zone));
  }
};

// This text is both the label in texts() and the value store() sends to the service, and
// cadenceFromRaw looks it up again. If the wording changes, plans stored with the old wording no
// longer match and load() keeps the current cadence.
QString PostingPlanData::rawValue(Cadence cadence) {
  switch (cadence) {
    case Cadence::everyTwoThree:
      return T::cadenceEveryTwoThree;
    case Cadence::twiceWeekly:
      return T::cadenceTwiceWeekly;
    case Cadence::weekly:
      return T::cadenceWeekly;
  }
  return {};
}

std::optional<PostingPlanData::Cadence> PostingPlanData::cadenceFromRaw(const QString& raw) {
  for (const auto cadence : cadences)
    if (rawValue(cadence) == raw) return cadence;
  return std::nullopt;
}

// Label and stored value in one, as for the cadence. The times must agree with clock(), which
// holds the same hours as numbers.
QString PostingPlanData::rawValue(Hour hour) {
  switch (hour) {
    case Hour::morning:
      return u"8:00 AM"_s;
    case Hour::noon:
      return u"12:30 PM"_s;
    case Hour::evening:
      return u"6:00 PM"_s;
    case Hour::night:
      return u"9:00 PM"_s;
  }
  return {};
}

std::optional<PostingPlanData::Hour> PostingPlanData::hourFromRaw(const QString& raw) {
  for (const auto hour : hours)
    if (rawValue(hour) == raw) return hour;
  return std::nullopt;
}

// Days after the first day, one post for each entry, so the list's length is also the queue's: 8,
// 7 or 4 posts. Weekly, for example, gives slots 0 to 3 on days 0, 7, 14 and 21.
std::vector<int> PostingPlanData::offsets(Cadence cadence) {
  switch (cadence) {
    case Cadence::everyTwoThree:
      return {0, 2, 4, 7, 9, 12, 16, 19};
    case Cadence::twiceWeekly:
      return {0, 3, 7, 10, 14, 17, 21};
    case Cadence::weekly:
      return {0, 7, 14, 21};
  }
  return {};
}

PostingPlanData::Clock PostingPlanData::clock(Hour hour) {
  switch (hour) {
    case Hour::morning:
      return {8, 0};
    case Hour::noon:
      return {12, 30};
    case Hour::evening:
      return {18, 0};
    case Hour::night:
      return {21, 0};
  }
  return {};
}

// The platform depends on the slot alone, so a slot keeps it when the cadence changes. Slots 3 and
// 6 are TikTok: the weekly plan has one TikTok post and the other two cadences have two, and these
// need an audience before the plan can be approved.
SocialPlatform PostingPlanData::platform(std::size_t slot) {
  using P = SocialPlatform;
  static constexpr std::array<P, 8> cycle = {P::youtube,   P::instagram, P::youtube, P::tiktok,
                                             P::instagram, P::youtube,   P::tiktok,  P::instagram};
  return cycle[slot % cycle.size()];
}

Palette PostingPlanData::palette(std::size_t slot) {
  using P = Palette;
  static constexpr std::array<P, 8> cycle = {P::midnight, P::forest, P::paper, P::oxblood,
                                             P::graphite, P::forest, P::paper, P::oxblood};
  return cycle[slot % cycle.size()];
}

// Nobody counts as signed in by default; componentComplete puts the router's session in place of
// that answer.
PostingPlanData::Seams PostingPlanData::standardSeams() {
  return {[] { return QDateTime::currentSecsSinceEpoch(); }, {}, {}, [] { return false; }, SocialService::shared()};
}

PostingPlanData::PostingPlanData(QObject* parent) : QObject(parent) {}

PostingPlanData::PostingPlanData(Library* library, Cadence cadence, Hour hour, bool saved, Seams seams,
                                 QObject* parent)
    : QObject(parent), library_(library), cadence_(cadence), hour_(hour), saved_(saved) {
  start(std::move(seams));
}

// Defined here because Calendar is complete only in this file, and destroying the pointer to it
// needs the full type.
PostingPlanData::~PostingPlanData() = default;

// Runs when the object's properties have been set. The library and router must be in place by now,
// since the connections to them are made here and in start() and not again by the setters.
void PostingPlanData::componentComplete() {
  auto seams = standardSeams();
  // Held weakly, so the closure answers "not signed in" instead of reaching into a router that has
  // been destroyed.
  QPointer<AppRouter> router = router_;
  seams.signedIn = [router] { return router && router->session() && router->session()->isSignedIn(); };
  if (router_ && router_->session())
    connect(router_->session(), &SignInState::signedInChanged, this, &PostingPlanData::stateChanged);
  start(std::move(seams));
}

void PostingPlanData::start(Seams seams) {
  if (started_) return;
  started_ = true;
  seams_ = std::move(seams);
  calendar_ = std::make_unique<Calendar>(seams_);
  // Whether the plan can be approved depends on the queue and on a save in progress, so both
  // signals are passed on as stateChanged.
  for (const auto signal : {&PostingPlanData::queueChanged, &PostingPlanData::savingChanged})
    connect(this, signal, this, &PostingPlanData::stateChanged);
  // The plan is of the episode the library has for it once the folder is read, and is made again
  // whenever another episode becomes that one or it is renamed.
  if (library_)
    connect(library_, &Library::stateChanged, this, [this] {
      // The library signals other changes too. Comparing id and title first keeps those from
      // replacing a queue that load() brought from the service.
      if (plannedFor_ != std::pair(episodeId(), episodeTitle())) rebuildQueue(firstDay());
    });
  rebuildQueue(firstDay());
}

std::int64_t PostingPlanData::now() const { return seams_.now ? seams_.now() : QDateTime::currentSecsSinceEpoch(); }

// Picks the episode the plan is about, from the set-up show or, without one, from all rows. With
// releases at 100, 200 and 300 and the time at 150, it is the one at 200; at 400 it is the one at
// 300. Without any release date, the first row with clips wins, then simply the first row. None
// while the library is unread or has no rows.
std::optional<LibrarySummary> PostingPlanData::planned() const {
  if (!library_ || !library_->read()) return std::nullopt;
  const auto* setup = library_->setup();
  const auto show = setup ? setup->show() : std::nullopt;
  const auto rows = show ? library_->episodes(*show) : library_->rows();
  if (rows.isEmpty()) return std::nullopt;
  // The soonest release still ahead, else the latest one out; rows are newest first.
  const std::int64_t at = now();
  // The comparisons below are strict, so of two episodes with the same release the earlier row
  // stays. A release exactly now counts as ahead.
  std::optional<LibrarySummary> ahead, out;
  for (const auto& row : rows) {
    const auto release = row.status.release;
    if (!release) continue;
    if (*release >= at && (!ahead || *release < *ahead->status.release)) ahead = row;
    if (*release < at && (!out || *release > *out->status.release)) out = row;
  }
  if (ahead) return ahead;
  if (out) return out;
  for (const auto& row : rows)
    if (!row.clips.isEmpty()) return row;
  return rows.first();
}

// The plan starts at the release when that is still to come, otherwise now, so no day is counted
// from a date already past.
std::int64_t PostingPlanData::firstDay() const {
  const auto episode = planned();
  const std::int64_t at = now();
  return episode && episode->status.release && *episode->status.release > at ? *episode->status.release : at;
}

QString PostingPlanData::episodeTitle() const {
  const auto episode = planned();
  return episode && !blank(episode->title) ? episode->title : T::latestEpisode;
}

QString PostingPlanData::episodeId() const {
  const auto episode = planned();
  if (!episode) return u"latest"_s;
  // cleanPath drops a trailing slash; without that, fileName() of a folder path ending in one
  // would be empty and the plan would have no id.
  const QString path = QDir::cleanPath(episode->url.isLocalFile() ? episode->url.toLocalFile() : episode->url.path());
  return QFileInfo(path).fileName();
}

// The clips the episode really has, in order, all marked as made. The first takes the fixed
// first-clip title whatever its own name is, so that a later repeat can be matched to it in
// made().
std::vector<PostingPlanData::Material> PostingPlanData::picked() const {
  const auto episode = planned();
  std::vector<Material> posts;
  if (!episode) return posts;
  for (qsizetype i = 0; i < episode->clips.size(); ++i)
    posts.push_back({i == 0 ? T::firstClip : blank(episode->clips[i]) ? T::bestMoment1 : episode->clips[i], true});
  return posts;
}

// The four posts that fill the slots after the clips, with whether their material exists. The list
// is never empty, which slot() needs for its modulo, and the first clip leads it in both forms.
std::vector<PostingPlanData::Material> PostingPlanData::cycle() const {
  const auto episode = planned();
  const bool clip = episode && !episode->clips.isEmpty();
  const bool scene = episode && episode->scene;
  if (!episode || blank(episode->title))
    return {{T::firstClip, clip}, {T::bestMoment1, false}, {T::bestMoment2, false}, {T::sceneVideo, scene}};
  return {{T::firstClip, clip}, {episode->title, episode->hasAudio}, {T::sceneVideo, scene}, {T::keyTakeaway, false}};
}

// Clips come first, then the cycle, indexed by the slot itself and not by its distance from the
// last clip. With two clips and a titled episode, slots 0 and 1 are the clips, 2 the scene video,
// 3 the takeaway, 4 the first clip again and 5 the episode.
PostingPlanData::Material PostingPlanData::slot(std::size_t i, const std::vector<Material>& picked,
                                                const std::vector<Material>& cycle) {
  if (i < picked.size()) return picked[i];
  Material material = cycle[i % cycle.size()];
  // The episode comes out once: a later round posts the first clip again, and says so.
  if (i >= cycle.size() && material.title == T::firstClip) material.title = T::firstClipAgain;
  return material;
}

// Works back from a post's title, since a queued post doesn't record whether its material exists.
// One made entry is enough: a blank clip shares its title with an unmade entry of the cycle and
// still counts as made. A title found in neither list counts as not made.
bool PostingPlanData::made(const QString& title) const {
  if (title == T::firstClipAgain) return made(T::firstClip);
  const auto made = [&](const Material& m) { return m.made && m.title == title; };
  const auto clips = picked();
  const auto titles = cycle();
  return std::any_of(clips.begin(), clips.end(), made) || std::any_of(titles.begin(), titles.end(), made);
}

QList<ScheduledPost> PostingPlanData::tiktokPosts() const {
  QList<ScheduledPost> posts;
  for (const auto& post : queue_)
    if (post.platform == SocialPlatform::tiktok) posts.append(post);
  return posts;
}

// True as well when there is no TikTok post or no post at all, so approval tests for an empty
// queue separately.
bool PostingPlanData::allTikTokChosen() const {
  for (const auto& post : queue_)
    if (post.platform == SocialPlatform::tiktok && !post.tiktokAudience) return false;
  return true;
}

bool PostingPlanData::signedIn() const { return seams_.signedIn && seams_.signedIn(); }

bool PostingPlanData::canApprove() const { return !saving_ && !queue_.isEmpty() && allTikTokChosen() && signedIn(); }

void PostingPlanData::setCadence(Cadence cadence) {
  if (cadence == cadence_) return;
  cadence_ = cadence;
  Q_EMIT cadenceChanged();
  rebuildQueue(firstDay());
}

void PostingPlanData::setHour(Hour hour) {
  if (hour == hour_) return;
  hour_ = hour;
  Q_EMIT hourChanged();
  rebuildQueue(firstDay());
}

QString PostingPlanData::dateLabel(std::int64_t at) const {
  if (!calendar_ || !calendar_->format) return {};
  icu::UnicodeString text;
  // ICU counts in milliseconds, the plan in seconds.
  calendar_->format->format(static_cast<UDate>(at) * millisecondsPerSecond, text);
  // The buffer need not end with a null character, so the length is passed along. Both sides are
  // UTF-16, and QString makes its own copy before `text` goes away.
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Makes the whole queue anew from the day `at`. Titles, dates and captions are all derived again;
// the audiences already chosen are the one thing carried over, by slot id. A choice on slot 6 is
// therefore lost when the plan shrinks to the four weekly slots.
void PostingPlanData::rebuildQueue(std::int64_t at) {
  std::map<QString, TikTokAudience> audiences;
  for (const auto& post : queue_)
    if (post.tiktokAudience) audiences.emplace(post.id, *post.tiktokAudience);
  const std::vector<Material> clips = picked();
  const std::vector<Material> titles = cycle();
  const QString episode = episodeTitle();
  // Remembered so that the library's next signal can tell whether this queue still belongs to the
  // current episode.
  plannedFor_ = {episodeId(), episode};
  icu::Calendar* calendar = calendar_ ? calendar_->calendar.get() : nullptr;
  const auto [hourOfDay, minute] = clock(hour_);
  QList<ScheduledPost> made;
  const auto days = offsets(cadence_);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const int d = days[i];
    std::int64_t when = at;
    if (calendar) {
      UErrorCode step = U_ZERO_ERROR;
      // The one calendar is reused for all slots, so each round starts again from `at`; otherwise
      // the offsets would add up, and 0, 2, 4 would land on days 0, 2 and 6.
      calendar->setTime(static_cast<UDate>(at) * millisecondsPerSecond, step);
      // Adding calendar days instead of multiples of 86400 seconds keeps the local date right when
      // the clocks change in between.
      calendar->add(UCAL_DATE, d, step);
      const std::optional<std::int64_t> day = U_SUCCESS(step) ? seconds(calendar->getTime(step)) : std::nullopt;
      if (day && U_SUCCESS(step)) {
        // Falls back to the right day at the start's own time of day if the chosen hour cannot be
        // worked out below.
        when = *day;
        calendar->set(UCAL_HOUR_OF_DAY, hourOfDay);
        calendar->set(UCAL_MINUTE, minute);
        calendar->set(UCAL_SECOND, 0);
        calendar->set(UCAL_MILLISECOND, 0);
        // The fields set above take effect when the time is read, which is also where the rules
        // for skipped and repeated wall-clock times apply. From a Monday at 10:00, twice weekly in
        // the evening, slot 1 becomes Thursday at 18:00.
        const auto time = seconds(calendar->getTime(step));
        if (time && U_SUCCESS(step)) when = *time;
      }
    }
    ScheduledPost post;
    post.id = u"slot-"_s + QString::number(i);
    post.dayLabel = T::dayPrefix + QString::number(d);
    post.dateLabel = dateLabel(when);
    post.title = slot(i, clips, titles).title;
    post.caption = post.title + T::captionJoin + episode;
    post.platform = platform(i);
    post.palette = palette(i);
    post.scheduledAt = when;
    if (const auto kept = audiences.find(post.id); kept != audiences.end()) post.tiktokAudience = kept->second;
    made.append(std::move(post));
  }
  setQueue(std::move(made));
}

void PostingPlanData::chooseAudience(TikTokAudience audience, const QString& id) {
  for (qsizetype i = 0; i < queue_.size(); ++i) {
    if (queue_[i].id != id) continue;
    // Changed in a copy, because setQueue compares with the present queue and would see no
    // difference if the post were edited in place.
    auto changed = queue_;
    changed[i].tiktokAudience = audience;
    setQueue(std::move(changed));
    // The stored plan lacks this choice, so the plan counts as unapproved until it is saved again.
    setSaved(false);
    return;
  }
}

// Replaces the local queue with the plan the service holds for this episode. Signed out, on an
// error or with an empty answer, the local queue stays as it is.
QCoro::Task<> PostingPlanData::load() {
  if (!signedIn() || !seams_.social) co_return;
  QPointer<PostingPlanData> self = this;
  const auto answer = co_await seams_.social->plan(episodeId());
  if (!self || !answer || answer->posts.isEmpty()) co_return;
  // Cadence and hour must be set before the stored posts, since both setters rebuild the queue and
  // would overwrite them. A value that isn't recognised leaves the current one.
  if (const auto cadence = cadenceFromRaw(answer->cadence)) setCadence(*cadence);
  if (const auto hour = hourFromRaw(answer->hour)) setHour(*hour);
  QList<ScheduledPost> stored;
  for (const auto& item : answer->posts) {
    ScheduledPost post;
    post.id = item.id;
    post.dayLabel = item.dayLabel;
    post.title = item.title;
    post.caption = item.caption;
    // A time that cannot be read becomes the present one, so the post still gets a date.
    post.scheduledAt = SocialTime::read(item.scheduledAt).value_or(now());
    post.dateLabel = dateLabel(post.scheduledAt);
    const auto platform = SocialPlatforms::fromRaw(item.platform);
    // A platform that is unknown or missing is taken as Instagram.
    post.platform = platform == SocialPlatform::youtube || platform == SocialPlatform::tiktok
                        ? *platform
                        : SocialPlatform::instagram;
    post.palette = Palettes::fromRaw(item.palette.toStdString()).value_or(Palette::midnight);
    if (item.tiktokAudience) post.tiktokAudience = TikTokAudiences::fromRaw(*item.tiktokAudience);
    stored.append(std::move(post));
  }
  setQueue(std::move(stored));
  setSaved(answer->approved);
}

// Checks the conditions itself instead of relying on a disabled button, and returns silently when
// one fails. The saving flag keeps a second press from sending the plan twice.
QCoro::Task<> PostingPlanData::approve() {
  if (saving_ || queue_.isEmpty() || !allTikTokChosen() || !signedIn() || !seams_.social) co_return;
  co_await store(true);
}

QCoro::Task<> PostingPlanData::pause() {
  if (saving_ || !saved_ || !signedIn() || !seams_.social) co_return;
  co_await store(false);
}

// Sends the plan and takes over the service's answer. The saving flag is set before the wait and
// cleared on success and failure alike; after a failure the saved state stays as it was and a
// message says why.
QCoro::Task<> PostingPlanData::store(bool approved) {
  setSaving(true);
  setProblem(std::nullopt);
  QPointer<PostingPlanData> self = this;
  // A copy, so that changes to the queue during the wait touch neither what is sent nor the count
  // reported afterwards.
  const auto posts = queue_;
  const auto answer = co_await seams_.social->savePlan(episodeId(), approved, rawValue(cadence_), rawValue(hour_), posts);
  if (!self) co_return;
  if (answer) {
    // The service's own answer decides, not the state that was asked for.
    setSaved(*answer);
    if (approved) Events::postingPlanApproved(posts.size());
  } else {
    // A conflict while approving is shown as a missing audience; when pausing, it gets the general
    // message.
    setProblem(answer.error().conflict && approved ? T::chooseEveryAudience : T::couldNotSave);
  }
  setSaving(false);
}

// The first matching line wins. In an unsaved plan, a TikTok post without audience whose clip
// isn't made reads as not made; once made, it asks for the audience. In a saved plan the check for
// material is skipped.
PostingPlanData::Tag PostingPlanData::statusTag(const ScheduledPost& post) const {
  // A post of what the episode doesn't have yet says so first, whatever else it would need.
  if (!saved_ && !made(post.title)) return {T::notMadeYet, u"sf:scissors"_s, u"neutral"_s};
  if (post.platform == SocialPlatform::tiktok && !post.tiktokAudience) return {T::needsOk, u"sf:hand.raised"_s, u"warning"_s};
  if (saved_) return {T::scheduled, u"sf:checkmark"_s, u"success"_s};
  return {T::ready, {}, u"neutral"_s};
}

void PostingPlanData::setQueue(QList<ScheduledPost> queue) {
  if (queue == queue_) return;
  queue_ = std::move(queue);
  Q_EMIT queueChanged();
}

void PostingPlanData::setSaving(bool saving) {
  if (saving == saving_) return;
  saving_ = saving;
  Q_EMIT savingChanged();
}

void PostingPlanData::setSaved(bool saved) {
  if (saved == saved_) return;
  saved_ = saved;
  Q_EMIT savedChanged();
  // The tags read "Scheduled" or "Ready" by it.
  Q_EMIT queueChanged();
}

void PostingPlanData::setProblem(std::optional<QString> problem) {
  if (problem == problem_) return;
  problem_ = std::move(problem);
  Q_EMIT problemChanged();
}

QObject* PostingPlanData::libraryObject() const { return library_; }
void PostingPlanData::setLibraryObject(QObject* library) { library_ = qobject_cast<Library*>(library); }
QObject* PostingPlanData::routerObject() const { return router_; }
void PostingPlanData::setRouterObject(QObject* router) { router_ = qobject_cast<AppRouter*>(router); }

QString PostingPlanData::line() const {
  const auto episode = planned();
  if (!episode || blank(episode->title)) return T::lineLatest;
  return T::linePrefix + episode->title + T::lineSuffix;
}

// The index is a position in `cadences`, the same order in which texts() lists the labels. One
// outside the list is ignored.
void PostingPlanData::chooseCadence(int index) {
  if (index >= 0 && index < static_cast<int>(cadences.size())) setCadence(cadences[static_cast<std::size_t>(index)]);
}

void PostingPlanData::chooseHour(int index) {
  if (index >= 0 && index < static_cast<int>(hours.size())) setHour(hours[static_cast<std::size_t>(index)]);
}

QVariantList PostingPlanData::posts() const {
  QVariantList rows;
  for (const auto& post : queue_) {
    const Tag tag = statusTag(post);
    rows.append(QVariantMap{{u"id"_s, post.id},
                            {u"dayLabel"_s, post.dayLabel},
                            {u"dateLabel"_s, post.dateLabel},
                            {u"title"_s, post.title},
                            {u"platformIcon"_s, platformIcon(post.platform)},
                            {u"platformLabel"_s, platformLabel(post.platform)},
                            {u"palette"_s, QString::fromUtf8(Palettes::rawValue(post.palette))},
                            {u"tag"_s, tag.text},
                            {u"tagIcon"_s, tag.icon},
                            {u"tagTone"_s, tag.tone}});
  }
  return rows;
}

// The audience goes out as the enum's number, -1 for none chosen, while pickAudience takes a
// position in TikTokAudiences::all. The two agree only as long as the enum's numbers follow that
// order.
QVariantList PostingPlanData::tiktokRows() const {
  QVariantList rows;
  for (const auto& post : tiktokPosts())
    rows.append(QVariantMap{{u"id"_s, post.id},
                            {u"dayLabel"_s, post.dayLabel},
                            {u"audience"_s, post.tiktokAudience ? static_cast<int>(*post.tiktokAudience) : -1}});
  return rows;
}

QString PostingPlanData::approvedTag() const {
  return T::approvedPrefix + QString::number(queue_.size()) + T::approvedSuffix;
}

QVariantMap PostingPlanData::texts() {
  QVariantList cadenceLabels, hourLabels;
  for (const auto cadence : cadences) cadenceLabels.append(rawValue(cadence));
  for (const auto hour : hours) hourLabels.append(rawValue(hour));
  return {{u"title"_s, T::title},
          {u"rhythm"_s, T::rhythm},
          {u"approve"_s, T::approve},
          {u"scheduling"_s, T::scheduling},
          {u"pickHint"_s, T::pickHint},
          {u"approveNeedsAccount"_s, T::approveNeedsAccount},
          {u"pause"_s, T::pause},
          {u"cadences"_s, cadenceLabels},
          {u"hours"_s, hourLabels},
          {u"audiences"_s, QVariantList{T::everyone, T::friends, T::onlyMe}},
          {u"serviceTitle"_s, T::serviceTitle},
          {u"serviceText"_s, T::serviceText},
          {u"tiktokTitle"_s, T::tiktokTitle},
          {u"tiktokText"_s, T::tiktokText}};
}

void PostingPlanData::pickAudience(int audience, const QString& id) {
  if (audience < 0 || audience >= static_cast<int>(TikTokAudiences::all.size())) return;
  chooseAudience(TikTokAudiences::all[static_cast<std::size_t>(audience)], id);
}

// These three start a coroutine and return at once. Results arrive through the change signals, and
// a failed save through the problem text.
void PostingPlanData::pressApprove() { detach(approve(), this); }
void PostingPlanData::pressPause() { detach(pause(), this); }
void PostingPlanData::appear() { detach(load(), this); }

}  // namespace Corvane

#include "moc_PostingPlanData.cpp"
