#pragma once

#include "HomeFacts.hpp"
#include "HomePosts.hpp"
#include "Library.hpp"
#include "SaidIndex.hpp"
#include "ScheduledPost.hpp"

#include "VezuveVor/document/Packaging.hpp"

#include <QCoroTask>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvane {

class AppRouter;

// The home page's model: the greeting, the episode being worked on, the latest episodes, the
// monthly numbers, the archive with its title filter, the search in what was said, what happened
// while the user was away, the posts going out and the start of a new episode. It owns no files:
// it reads the library, the current show, the packages and export folders (through HomeFacts),
// the transcripts (through SaidIndex) and the backend's scheduled posts. Main thread only; file
// work and searches run on the thread pool and come back here.
class HomeData : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY showAllChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

 public:
  enum class Page { loading, failed, empty, ready };
  // The page the library makes: `message` when failed, the rows when ready.
  struct State {
    Page page = Page::loading;
    QString message;
    QList<LibrarySummary> episodes;
    friend bool operator==(const State&, const State&) = default;
  };
  struct Out {
    std::int64_t all = 0;
    std::int64_t thisMonth = 0;
  };
  struct Edited {
    std::int64_t frames = 0;
    std::int64_t episodes = 0;
  };

  // What the model depends on that tests replace: the time (whole seconds since 1970), the wait
  // of the search's debounce, the locale, whether someone is signed in and the posts' source.
  struct Seams {
    std::function<std::int64_t()> now;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
    QLocale locale;
    std::function<bool()> signedIn;
    HomePosts::Source posts;
  };
  static Seams standardSeams();

  static constexpr std::chrono::milliseconds debounce{150};
  static constexpr int saidPerEpisode = 3;
  static constexpr int saidMost = 12;

  HomeData(Library* library, bool showAll, QString movies, std::optional<HomeFacts> facts, Seams seams,
           QObject* parent = nullptr);
  ~HomeData() override;

  bool showAll() const { return showAll_; }
  // Turning it on also reads what was said in the home list's packages (off the main thread), so
  // that the archive's first search finds them read.
  void setShowAll(bool showAll);
  const QString& query() const { return query_; }
  // A different query narrows the archive and starts a new search in what was said.
  void setQuery(const QString& query);
  const std::vector<SaidIndex::Hit>& said() const { return said_; }
  const QString& problem() const { return problem_; }
  const HomeFacts& facts() const { return facts_; }
  const std::vector<ScheduledPost>& scheduledPosts() const { return scheduledPosts_; }
  Library* library() const { return library_; }

  // "Good morning" (5 to 11), "Good afternoon" (12 to 17), else "Good evening".
  QString greeting() const;
  State state() const;
  // The home list: the current show's episodes, else every loaded one, newest first.
  QList<LibrarySummary> episodes() const;
  // The first episode neither out nor released, else the first one.
  std::optional<LibrarySummary> current() const;
  // The first three of the home list.
  QList<LibrarySummary> recent() const;
  // The places in the home list of the archive's episodes, ascending: every episode, or those
  // whose title holds the query trimmed of spaces and tabs.
  std::vector<qsizetype> archivePlaces() const;
  Out out() const;
  Edited editedThisMonth() const;
  // The newest episode counts the list, the oldest 1; one not listed the count.
  std::int64_t number(const LibrarySummary& episode) const;
  std::optional<LibrarySummary> episode(const QUrl& url) const;
  VezuveVor::CoverLook cover(const LibrarySummary& episode) const;
  // The start of the current month in the calendar and zone, seconds since 1970.
  std::int64_t monthStart() const;
  std::int64_t now() const { return seams_.now(); }
  const QLocale& locale() const { return seams_.locale; }

  // Reads what happened while the user was away (off the main thread).
  QCoro::Task<> readFacts();
  // Asks the backend for the posts going out when someone is signed in.
  QCoro::Task<> loadScheduledPosts();
  // Makes a new episode of the current show; its package, or none for a second press or a
  // failure (then `problem` says why).
  QCoro::Task<std::optional<QUrl>> newEpisode();
  // Takes the router's hand-off asking for the whole archive.
  void take(AppRouter& router);

  // The episode folders the facts look at.
  HomeFacts::Place place(const LibrarySummary& episode) const;

 Q_SIGNALS:
  void showAllChanged();
  void queryChanged();
  void saidChanged();
  // A search in what was said ended and its hits are in `said` (changed or not).
  void searchFinished();
  // The index read on opening the archive is in place.
  void indexPrepared();
  void problemChanged();
  void factsChanged();
  void scheduledPostsChanged();
  void libraryChanged();

 private:
  void setSaid(std::vector<SaidIndex::Hit> said);
  void setProblem(const QString& problem);
  void searchSaid();
  // The home list's packages as the index reads them and their urls in the list's order, made
  // once per list, so a keystroke hands them to its search without copying them.
  struct Searched {
    std::vector<SaidIndex::Package> packages;
    std::vector<QUrl> urls;
  };
  QCoro::Task<> search(std::uint64_t generation, QString query, std::shared_ptr<const Searched> searched,
                       std::shared_ptr<std::atomic<bool>> cancelled, bool debounced);
  QCoro::Task<> prepareIndex();

  // The home list and each episode's place in it, kept until the library or the shows change.
  struct Listed {
    QList<LibrarySummary> episodes;
    QHash<QUrl, qsizetype> positions;
    // Each episode's title as the archive's filter compares it, folded once per list at its first query.
    std::vector<std::u16string> foldedTitles;
    std::shared_ptr<const Searched> searched;
  };
  const Listed& listed() const;
  void forgetList() { listed_.reset(); }

  bool showAll_;
  QString query_;
  std::vector<SaidIndex::Hit> said_;
  QString problem_;
  HomeFacts facts_;
  std::vector<ScheduledPost> scheduledPosts_;
  Library* library_;
  QString movies_;
  bool factsGiven_;
  bool isStarting_ = false;
  // Shared with the searches that read it; a search that read no package hands the same index
  // back, so a keystroke neither copies nor frees it on the main thread.
  std::shared_ptr<const SaidIndex> index_ = std::make_shared<const SaidIndex>();
  // Counts the indexes kept: one read on opening the archive is kept only over the one it began from.
  std::uint64_t indexKept_ = 0;
  bool preparing_ = false;
  // The generation of a search that waits for the prepared index, else 0.
  std::uint64_t waitingSearch_ = 0;
  std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
  // The running search: a newer query raises its flag and a newer generation drops its result.
  std::shared_ptr<std::atomic<bool>> searching_;
  std::uint64_t generation_ = 0;
  std::uint64_t factsReads_ = 0;
  mutable std::optional<Listed> listed_;
  Seams seams_;
};

}  // namespace Corvane
