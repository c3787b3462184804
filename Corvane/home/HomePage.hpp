#pragma once

#include "AppRouter.hpp"
#include "HomeData.hpp"
#include "HomePosts.hpp"
#include "HomeRows.hpp"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace Corvane {

// The home page as its views read it: one home model made when the page is, with everything the
// page shows as texts and maps, and where each tap leads. The window makes one whenever it shows
// home. While it lives it takes the router's hand-off for the whole archive, reads the facts
// again whenever the home list changes, and asks once for the posts going out.
class HomePage : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QObject* library READ libraryObject WRITE setLibraryObject)
  Q_PROPERTY(Corvane::AppRouter* router READ router WRITE setRouter)
  Q_PROPERTY(QString movies READ movies WRITE setMovies)
  // 0 loading, 1 failed, 2 empty, 3 ready.
  Q_PROPERTY(int page READ page NOTIFY changed)
  Q_PROPERTY(QString failure READ failure NOTIFY changed)
  Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString problem READ problem NOTIFY changed)
  Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY showAllChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(QVariantList latest READ latest NOTIFY changed)
  Q_PROPERTY(QString allEpisodes READ allEpisodes NOTIFY changed)
  Q_PROPERTY(QVariantList away READ away NOTIFY changed)
  Q_PROPERTY(QVariantList posts READ posts NOTIFY changed)
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
  Q_PROPERTY(QString count READ count NOTIFY archiveChanged)
  // The archive's rows (role `row`: what `ArchiveRow` shows), changed row by row as the query
  // narrows them.
  Q_PROPERTY(QAbstractItemModel* archive READ archive CONSTANT)
  // The hits in what was said: `saidMost` rows (roles `quote`, `detail`, `shown`), of which the
  // first `saidCount` are shown.
  Q_PROPERTY(QAbstractItemModel* said READ said CONSTANT)
  Q_PROPERTY(int saidCount READ saidCount NOTIFY saidChanged)
  // The most hits `said` holds.
  Q_PROPERTY(int saidMost READ saidMost CONSTANT)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit HomePage(QObject* parent = nullptr);
  ~HomePage() override;

  // Where the posts going out come from and whether someone is signed in to ask: set once at
  // start-up; without it the page asks for none.
  static void usePosts(HomePosts::Source posts);

  QObject* libraryObject() const { return library_; }
  void setLibraryObject(QObject* library);
  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);
  const QString& movies() const { return movies_; }
  void setMovies(const QString& movies) { movies_ = movies; }
  HomeData* data() const { return data_.get(); }

  int page() const;
  QString failure() const;
  QString greeting() const;
  QString status() const;
  QString problem() const;
  bool showAll() const;
  void setShowAll(bool showAll);
  QString query() const;
  void setQuery(const QString& query);
  QVariantList latest() const;
  QString allEpisodes() const;
  QVariantList away() const;
  QVariantList posts() const;
  QVariantList tiles() const;
  QString count() const;
  ArchiveRows* archive() { return &archive_; }
  SaidRows* said() { return &said_; }
  int saidCount() const { return said_.shown(); }
  static int saidMost() { return HomeData::saidMost; }
  QVariantMap texts() const;

  // Taps. Each ends on the router: an episode at its stage, a said hit at its frame in the
  // edit stage, a fact at its stage, "Record" on a new episode's record stage.
  // The status line's episode at the stage it reached.
  Q_INVOKABLE void openCurrent();
  Q_INVOKABLE void openLatest(int index);
  Q_INVOKABLE void openArchive(int index);
  Q_INVOKABLE void hear(int index);
  Q_INVOKABLE void go(int index);
  Q_INVOKABLE void record();
  Q_INVOKABLE void newEpisode();
  Q_INVOKABLE void openPlan();
  Q_INVOKABLE void showArchive();
  Q_INVOKABLE void backToStudio();

  void classBegin() override {}
  void componentComplete() override;
  // Made outside QML with its seams (tests): starts at once.
  void start(HomeData::Seams seams);

 Q_SIGNALS:
  // Each view reads what it shows from its own change: typing in the search field redraws the
  // archive's rows and hits, not the overview's cards.
  void changed();
  void showAllChanged();
  void queryChanged();
  void archiveChanged();
  // The number of hits shown changed.
  void saidChanged();

 private:
  void open(const LibrarySummary& episode);
  void homeListChanged();
  // The list, the shows or the numbering changed: every view reads again.
  void everythingChanged();
  // The archive's rows from the first, with texts made anew when they are read.
  void resetArchive();
  // The said rows of the model's hits.
  void showSaid();
  // The texts of the archive row of the home list's episode at `place`, made once per home list.
  QVariantMap rowTexts(qsizetype place) const;
  // The facts the page lists: an episode heard now has not been transcribed yet, whatever its
  // folder held when the facts were read.
  std::vector<HomeFacts::Item> shownFacts() const;
  QCoro::Task<> recording();

  QPointer<Library> library_;
  QPointer<AppRouter> router_;
  QString movies_;
  std::unique_ptr<HomeData> data_;
  QList<LibrarySummary> shownList_;
  // The archive's row texts by package, made once for each home list.
  mutable QHash<QUrl, QVariantMap> rowTexts_;
  ArchiveRows archive_;
  SaidRows said_;
};

}  // namespace Corvane
