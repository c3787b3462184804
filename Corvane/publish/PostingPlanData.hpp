#pragma once

#include "Library.hpp"
#include "ScheduledPost.hpp"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <cstdint>
#include <utility>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

namespace Corvane {

class AppRouter;
class SocialService;

// The posting plan page's model: three weeks of social posts about the episode being released
// (of the current show: the one with a release time, else the newest with clips, else the
// newest), built here from a cadence and an hour of the day (one post per planned day counted from
// the release, platforms and cover palettes from fixed cycles; the picked clips first, then the
// cycle of the first clip, the episode, its scene video and a key takeaway, each shown ready only
// when what it posts exists), TikTok's audience chosen per post, and the plan stored on the
// backend as approved, whose posting service sends the posts; pausing stores it as not approved.
// Nothing is kept on disk. Main thread only. The window makes one each time the page is shown
// (a view sets its library and router, then it builds the plan from now); tests make it with
// their seams.
class PostingPlanData : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QObject* library READ libraryObject WRITE setLibraryObject)
  Q_PROPERTY(QObject* router READ routerObject WRITE setRouterObject)
  Q_PROPERTY(QString episodeTitle READ episodeTitle NOTIFY queueChanged)
  Q_PROPERTY(QString line READ line NOTIFY queueChanged)
  Q_PROPERTY(int cadence READ cadenceIndex WRITE chooseCadence NOTIFY cadenceChanged)
  Q_PROPERTY(int hour READ hourIndex WRITE chooseHour NOTIFY hourChanged)
  Q_PROPERTY(QVariantList posts READ posts NOTIFY queueChanged)
  Q_PROPERTY(QVariantList tiktokRows READ tiktokRows NOTIFY queueChanged)
  Q_PROPERTY(bool allTikTokChosen READ allTikTokChosen NOTIFY queueChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
  Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)
  Q_PROPERTY(bool canApprove READ canApprove NOTIFY stateChanged)
  Q_PROPERTY(QString approvedTag READ approvedTag NOTIFY queueChanged)
  Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  enum class Cadence { everyTwoThree, twiceWeekly, weekly };
  enum class Hour { morning, noon, evening, night };
  static constexpr std::array<Cadence, 3> cadences = {Cadence::everyTwoThree, Cadence::twiceWeekly, Cadence::weekly};
  static constexpr std::array<Hour, 4> hours = {Hour::morning, Hour::noon, Hour::evening, Hour::night};

  // "Every 2–3 days", "Twice a week", "Weekly": the chip labels and the backend's texts.
  static QString rawValue(Cadence cadence);
  static std::optional<Cadence> cadenceFromRaw(const QString& raw);
  // "8:00 AM", "12:30 PM", "6:00 PM", "9:00 PM".
  static QString rawValue(Hour hour);
  static std::optional<Hour> hourFromRaw(const QString& raw);
  // The days after the first on which the cadence posts.
  static std::vector<int> offsets(Cadence cadence);
  struct Clock {
    int hour = 0;
    int minute = 0;
  };
  static Clock clock(Hour hour);
  // The platform and cover palette of slot i, cycling every eight slots.
  static SocialPlatform platform(std::size_t slot);
  static Palette palette(std::size_t slot);

  // What tests replace: the time (seconds since 1970), the ICU locale and time zone of the dates
  // (empty: the process's own), whether someone is signed in, and the backend's social routes.
  struct Seams {
    std::function<std::int64_t()> now;
    std::string locale;
    std::string zone;
    std::function<bool()> signedIn;
    SocialService* social = nullptr;
  };
  static Seams standardSeams();

  struct Tag {
    QString text;
    QString icon;  // empty for none
    QString tone;
    friend bool operator==(const Tag&, const Tag&) = default;
  };

  explicit PostingPlanData(QObject* parent = nullptr);
  PostingPlanData(Library* library, Cadence cadence, Hour hour, bool saved, Seams seams, QObject* parent = nullptr);
  ~PostingPlanData() override;

  Library* library() const { return library_; }
  Cadence cadence() const { return cadence_; }
  Hour hour() const { return hour_; }
  const QList<ScheduledPost>& queue() const { return queue_; }
  bool saving() const { return saving_; }
  bool saved() const { return saved_; }
  const std::optional<QString>& problem() const { return problem_; }

  // The planned episode's title when not blank, else "Your latest episode".
  QString episodeTitle() const;
  // The planned episode's package folder name with its extension, else "latest": the plan's key.
  QString episodeId() const;
  // When Day 0 falls: the planned episode's release while it is ahead, else now.
  std::int64_t firstDay() const;
  QList<ScheduledPost> tiktokPosts() const;
  bool allTikTokChosen() const;
  // What the approve button allows: not saving, a queue, every TikTok audience chosen, signed in.
  bool canApprove() const;
  bool signedIn() const;

  // A different cadence or hour rebuilds the queue from now; the same one changes nothing.
  void setCadence(Cadence cadence);
  void setHour(Hour hour);
  void rebuildQueue(std::int64_t now);
  // The audience of the post with the id (none: nothing); the plan is then no longer approved.
  void chooseAudience(TikTokAudience audience, const QString& id);
  // The plan stored for the episode replaces the local one, when signed in and there is one.
  QCoro::Task<> load();
  // Stores the plan as approved; its failure is the problem.
  QCoro::Task<> approve();
  // Stores the plan as not approved; only once the backend has taken it is the plan paused, and
  // its failure is the problem with the plan still approved.
  QCoro::Task<> pause();

  // "Not made yet" for a post of what the episode doesn't have yet while the plan is not saved,
  // else "Needs your OK" for a TikTok post without an audience, else "Scheduled" once saved, else
  // "Ready".
  Tag statusTag(const ScheduledPost& post) const;

  // For the views.
  QObject* libraryObject() const;
  void setLibraryObject(QObject* library);
  QObject* routerObject() const;
  void setRouterObject(QObject* router);
  QString line() const;
  int cadenceIndex() const { return static_cast<int>(cadence_); }
  int hourIndex() const { return static_cast<int>(hour_); }
  void chooseCadence(int index);
  void chooseHour(int index);
  // Each post as {id, dayLabel, dateLabel, title, platformIcon, platformLabel, palette, tag,
  // tagIcon, tagTone}.
  QVariantList posts() const;
  // Each TikTok post as {id, dayLabel, audience (-1 for none, else 0 everyone, 1 friends, 2 only me)}.
  QVariantList tiktokRows() const;
  QString approvedTag() const;
  QString problemText() const { return problem_.value_or(QString()); }
  static QVariantMap texts();
  Q_INVOKABLE void pickAudience(int audience, const QString& id);
  Q_INVOKABLE void pressApprove();
  Q_INVOKABLE void pressPause();
  Q_INVOKABLE void appear();

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void cadenceChanged();
  void hourChanged();
  void queueChanged();
  void savingChanged();
  void savedChanged();
  void problemChanged();
  void stateChanged();

 private:
  void start(Seams seams);
  std::optional<LibrarySummary> planned() const;
  // What a post is about, with whether the episode has it.
  struct Material {
    QString title;
    bool made = false;
  };
  // The picked clips as posts: "Episode out + first clip" for the first, the others by title.
  std::vector<Material> picked() const;
  // The titles of the slots the clips leave, by slot modulo their count: the first clip, the
  // episode, its scene video and a key takeaway (untitled: the first clip, two best moments and
  // the scene video).
  std::vector<Material> cycle() const;
  // Slot i: the clip of that place while there is one, else the cycle's title of that place (the
  // first clip's again after the first round).
  static Material slot(std::size_t i, const std::vector<Material>& picked, const std::vector<Material>& cycle);
  bool made(const QString& title) const;
  std::int64_t now() const;
  void setQueue(QList<ScheduledPost> queue);
  void setSaving(bool saving);
  void setSaved(bool saved);
  void setProblem(std::optional<QString> problem);
  QString dateLabel(std::int64_t seconds) const;
  QCoro::Task<> store(bool approved);

  QPointer<Library> library_;
  // The planned episode's package name and title the queue was made for.
  std::pair<QString, QString> plannedFor_;
  QPointer<AppRouter> router_;
  Seams seams_;
  bool started_ = false;
  Cadence cadence_ = Cadence::everyTwoThree;
  Hour hour_ = Hour::evening;
  QList<ScheduledPost> queue_;
  bool saving_ = false;
  bool saved_ = false;
  std::optional<QString> problem_;
  // The calendar and the date format of the seams' locale and zone, made once.
  struct Calendar;
  std::unique_ptr<Calendar> calendar_;
};

}  // namespace Corvane
