/*
 * Stands between the home page's QML and the HomeData model: getters shape the model's values for
 * display, and taps become routes. componentComplete gathers the functions the model needs from
 * outside, and start builds it, once and only with a library set; until then the getters give
 * empty or zero results and taps that need the model do nothing. Model signals come back through
 * the connections made in start, renew the archive and said rows where needed, and go on as the
 * page's own signals. Taps on rows arrive as row numbers and are looked up in the same list the
 * rows were made from.
 */
#include "HomePage.hpp"

#include "AppRouter.hpp"
#include "Hearings.hpp"
#include "ClockText.hpp"
#include "EpisodeRowText.hpp"
#include "HomeLines.hpp"
#include "HomeTexts.hpp"
#include "Launch.hpp"
#include "SignInState.hpp"

#include <QQmlEngine>

namespace Corvane {

namespace {

// One value for the whole program, made on first use. A page takes what is stored at the time of
// its componentComplete, so usePosts has to come earlier to have an effect on it.
HomePosts::Source& postsSource() {
  static HomePosts::Source source;
  return source;
}

QString localPath(const QUrl& url) { return url.toLocalFile(); }

}  // namespace

HomePage::HomePage(QObject* parent)
    : QObject(parent), archive_([this](qsizetype place) { return rowTexts(place); }), said_(HomeData::saidMost) {
  // Both are members of this object, so the QML engine must not take ownership: its garbage
  // collector would delete memory that was never allocated on its own.
  for (QObject* rows : std::initializer_list<QObject*>{&archive_, &said_})
    QQmlEngine::setObjectOwnership(rows, QQmlEngine::CppOwnership);
}
HomePage::~HomePage() = default;

void HomePage::usePosts(HomePosts::Source posts) { postsSource() = std::move(posts); }

void HomePage::setLibraryObject(QObject* library) { library_ = qobject_cast<Library*>(library); }
void HomePage::setRouter(AppRouter* router) { router_ = router; }

void HomePage::componentComplete() {
  // Runs after QML has set the properties, so a movies folder given there wins over the launch
  // one.
  if (movies_.isEmpty()) movies_ = Launch::current().movies;
  auto seams = HomeData::standardSeams();
  // The lambda below holds a guarded pointer: once the router is destroyed it reads as null and
  // the answer is no.
  QPointer<AppRouter> router = router_;
  seams.signedIn = [router] { return router && router->session() && router->session()->isSignedIn(); };
  seams.posts = postsSource();
  start(std::move(seams));
}

void HomePage::start(HomeData::Seams seams) {
  // With a model already in place a second call changes nothing, so the connections below are made
  // once.
  if (!library_ || data_) return;
  data_ = std::make_unique<HomeData>(library_, false, movies_, std::nullopt, std::move(seams));
  HomeData* data = data_.get();
  for (const auto signal : {&HomeData::problemChanged, &HomeData::factsChanged, &HomeData::scheduledPostsChanged})
    connect(data, signal, this, &HomePage::changed);
  connect(data, &HomeData::showAllChanged, this, [this] {
    // The rows say "Due Thu" or "Out Mar 3" from the time the archive opens.
    resetArchive();
    Q_EMIT showAllChanged();
  });
  connect(data, &HomeData::saidChanged, this, &HomePage::showSaid);
  connect(data, &HomeData::queryChanged, this, [this] {
    Q_EMIT queryChanged();
    // A keystroke that keeps the same episodes leaves the rows as they are drawn; one that
    // narrows or widens them removes or inserts only the rows that went or came.
    if (archive_.narrow(data_->archivePlaces())) Q_EMIT archiveChanged();
  });
  connect(data, &HomeData::libraryChanged, this, &HomePage::everythingChanged);
  // A hearing that begins or ends changes the cards, and what the folders say was transcribed.
  connect(&Hearings::shared(), &Hearings::changed, this, [this] {
    Q_EMIT changed();
    if (data_) data_->readFacts();
  });
  if (auto* setup = library_->setup()) connect(setup, &StudioSetup::showsChanged, this, &HomePage::everythingChanged);
  if (router_) {
    // A wish set before the page existed sends no signal any more, so it is taken by hand once and
    // by signal from then on.
    data->take(*router_);
    connect(router_, &AppRouter::wantsAllEpisodesChanged, this, [this] {
      if (router_) data_->take(*router_);
    });
  }
  homeListChanged();
  data->loadScheduledPosts();
  // A session restored after the page was made still brings its posts.
  if (router_ && router_->session())
    connect(router_->session(), &SignInState::signedInChanged, this, [this] {
      if (data_) data_->loadScheduledPosts();
    });
  // The page was read before its model existed; a library read earlier sends no change of its own.
  resetArchive();
  showSaid();
  Q_EMIT changed();
  Q_EMIT showAllChanged();
  Q_EMIT archiveChanged();
}

// The row texts are renewed before the signals go out, so bindings that read on a signal find the
// new values. saidChanged is sent even if showSaid has just sent it or found the same number of
// rows.
void HomePage::everythingChanged() {
  resetArchive();
  homeListChanged();
  showSaid();
  Q_EMIT changed();
  Q_EMIT archiveChanged();
  Q_EMIT saidChanged();
}

void HomePage::homeListChanged() {
  const auto list = data_->episodes();
  // Reading facts touches the disk, so an unchanged list is skipped; an empty one never is, which
  // lets the first call through. The method uses data_ untested, so it may be called only once
  // start has made it.
  if (list == shownList_ && !shownList_.isEmpty()) return;
  shownList_ = list;
  data_->readFacts();
}

int HomePage::page() const { return data_ ? static_cast<int>(data_->state().page) : 0; }
QString HomePage::failure() const { return data_ ? data_->state().message : QString(); }
QString HomePage::greeting() const { return data_ ? data_->greeting() : QString(); }
QString HomePage::problem() const { return data_ ? data_->problem() : QString(); }
bool HomePage::showAll() const { return data_ && data_->showAll(); }
void HomePage::setShowAll(bool showAll) {
  if (data_) data_->setShowAll(showAll);
}
QString HomePage::query() const { return data_ ? data_->query() : QString(); }
void HomePage::setQuery(const QString& query) {
  if (data_) data_->setQuery(query);
}

QString HomePage::status() const {
  if (!data_) return {};
  const auto current = data_->current();
  return HomeLines::status(current, current ? data_->number(*current) : 0, data_->facts().clips, data_->now(),
                           data_->locale());
}

QVariantList HomePage::latest() const {
  QVariantList cards;
  if (!data_) return cards;
  const auto show = library_->setup() ? library_->setup()->show() : std::nullopt;
  for (const auto& episode : data_->recent()) {
    const auto cover = data_->cover(episode);
    LibrarySummary shown = episode;
    shown.cover = cover;
    QVariantMap card = EpisodeRowText::card(shown, data_->number(episode), show ? show->name : QString(), data_->now(),
                                            data_->locale());
    card.insert(QStringLiteral("url"), episode.url);
    // While its recordings are being heard the card says so in place of its stage.
    if (Hearings::shared().heard(episode.url.toLocalFile())) card.insert(QStringLiteral("stage"), HomeTexts::transcribing);
    cards.append(card);
  }
  return cards;
}

QString HomePage::allEpisodes() const { return HomeLines::allEpisodes(data_ ? data_->episodes().size() : 0); }

// Facts read before a hearing began may still call the episode transcribed, so those are held back
// while it runs. away and go must both use this list, or a tapped line could open a different
// fact.
std::vector<HomeFacts::Item> HomePage::shownFacts() const {
  std::vector<HomeFacts::Item> items;
  if (!data_) return items;
  for (const auto& item : data_->facts().items)
    if (!std::holds_alternative<HomeFacts::Item::Transcribed>(item.kind) ||
        !Hearings::shared().heard(item.url.toLocalFile()))
      items.push_back(item);
  return items;
}

QVariantList HomePage::away() const {
  QVariantList lines;
  if (!data_) return lines;
  const auto items = shownFacts();
  // Each line gets a slightly longer delay than the one before: 0.2 for the first, 0.26 for the
  // second, 0.38 for the fourth.
  for (std::size_t i = 0; i < items.size(); ++i)
    lines.append(QVariantMap{{QStringLiteral("title"), HomeLines::title(items[i], data_->locale())},
                             {QStringLiteral("detail"), HomeLines::detail(items[i], data_->locale())},
                             {QStringLiteral("id"), items[i].id()},
                             {QStringLiteral("delay"), 0.2 + 0.06 * static_cast<double>(i)}});
  return lines;
}

QVariantList HomePage::posts() const {
  QVariantList rows;
  if (data_)
    for (const auto& post : data_->scheduledPosts()) rows.append(HomeLines::post(post));
  return rows;
}

QVariantList HomePage::tiles() const {
  if (!data_) return {};
  const auto out = data_->out();
  const auto edited = data_->editedThisMonth();
  return HomeLines::tiles(out.all, out.thisMonth, edited.frames, edited.episodes, data_->facts().clips, data_->locale());
}

QString HomePage::count() const { return QString::number(data_ ? data_->episodes().size() : 0); }

void HomePage::resetArchive() {
  // Row texts depend on the time and the library, so the stored ones go before the rows are laid
  // out again.
  rowTexts_.clear();
  archive_.reset(data_ ? data_->archivePlaces() : std::vector<qsizetype>{});
}

// place counts in the full episode list, not among the rows a search left. Texts are made on the
// first request and kept by url, so narrowing the archive can reuse them; resetArchive is what
// empties the store.
QVariantMap HomePage::rowTexts(qsizetype place) const {
  if (!data_) return {};
  const auto list = data_->episodes();
  if (place < 0 || place >= list.size()) return {};
  const LibrarySummary& episode = list[place];
  auto row = rowTexts_.find(episode.url);
  if (row == rowTexts_.end()) {
    QVariantMap made = EpisodeRowText::archive(episode, data_->number(episode), data_->now(), data_->locale());
    made.insert(QStringLiteral("url"), episode.url);
    row = rowTexts_.insert(episode.url, std::move(made));
  }
  return *row;
}

void HomePage::showSaid() {
  std::vector<SaidRows::Row> rows;
  if (data_)
    for (const auto& hit : data_->said()) {
      const auto episode = data_->episode(hit.url);
      rows.push_back({QChar(0x201C) + hit.quote + QChar(0x201D),
                      HomeLines::saidEpisode(episode, episode ? data_->number(*episode) : 0) + HomeTexts::separator +
                          clockText(hit.frame)});
    }
  // Only a different number of rows sends the signal from here; new text in the same number of
  // rows is handed to said_ alone.
  const int before = said_.shown();
  said_.show(std::move(rows));
  if (said_.shown() != before) Q_EMIT saidChanged();
}

QVariantMap HomePage::texts() const {
  // QML reads these by key, and a key it does not find is undefined rather than an error, so
  // renaming one has to be done on both sides.
  return {{QStringLiteral("studio"), HomeTexts::studio},
          {QStringLiteral("record"), HomeTexts::record},
          {QStringLiteral("newEpisode"), HomeTexts::newEpisode},
          {QStringLiteral("firstDayTitle"), HomeTexts::firstDayTitle},
          {QStringLiteral("firstDayText"), HomeTexts::firstDayText},
          {QStringLiteral("firstDayStart"), HomeTexts::firstDayStart},
          {QStringLiteral("episodes"), HomeTexts::episodes},
          {QStringLiteral("allEpisodesTitle"), HomeTexts::allEpisodesTitle},
          {QStringLiteral("backToStudio"), HomeTexts::backToStudio},
          {QStringLiteral("searchEpisodes"), HomeTexts::searchEpisodes},
          {QStringLiteral("searchPrompt"), HomeTexts::searchPrompt},
          {QStringLiteral("saidInEpisode"), HomeTexts::saidInEpisode},
          {QStringLiteral("away"), HomeTexts::away},
          {QStringLiteral("goingOut"), HomeTexts::goingOut},
          {QStringLiteral("postingPlan"), HomeTexts::postingPlan},
          {QStringLiteral("approvePlan"), HomeTexts::approvePlan},
          {QStringLiteral("openPostingPlan"), HomeTexts::openPostingPlan}};
}

// openCurrent, openLatest and openArchive all end here, so the choice of stage is made in one
// place.
void HomePage::open(const LibrarySummary& episode) {
  if (router_ && data_) router_->go(Route::episode(localPath(episode.url), HomeLines::stage(episode, data_->now())));
}

void HomePage::openCurrent() {
  if (!data_) return;
  if (const auto current = data_->current()) open(*current);
}

void HomePage::openLatest(int index) {
  if (!data_) return;
  const auto list = data_->recent();
  if (index >= 0 && index < list.size()) open(list[index]);
}

// Two steps: the row gives a place, the place an episode. With places 0, 4 and 7, row 1 opens the
// fifth episode of the full list.
void HomePage::openArchive(int index) {
  if (!data_ || index < 0 || static_cast<std::size_t>(index) >= archive_.places().size()) return;
  const auto list = data_->episodes();
  const qsizetype place = archive_.places()[static_cast<std::size_t>(index)];
  if (place < list.size()) open(list[place]);
}

void HomePage::hear(int index) {
  if (!data_ || !router_ || index < 0 || static_cast<std::size_t>(index) >= data_->said().size()) return;
  const auto hit = data_->said()[static_cast<std::size_t>(index)];
  // The edit stage finds the frame when it opens.
  router_->setWantsEditAt(hit.frame);
  router_->go(Route::episode(localPath(hit.url), EpisodeStage::edit));
}

void HomePage::go(int index) {
  const auto items = shownFacts();
  if (!data_ || !router_ || index < 0 || static_cast<std::size_t>(index) >= items.size()) return;
  const auto item = items[static_cast<std::size_t>(index)];
  const auto opening = HomeLines::opening(item);
  if (opening.sceneTab) router_->setWantsClipsTab(ClipsTab::scene);
  router_->go(Route::episode(localPath(item.url), opening.stage));
}

void HomePage::record() { recording(); }

QCoro::Task<> HomePage::recording() {
  if (!data_) co_return;
  // The guarded pointer is tested first after the wait, because the page may have been destroyed
  // while the episode was being made, and no member may be touched then.
  QPointer<HomePage> self(this);
  const auto made = co_await data_->newEpisode();
  // The user may have gone elsewhere meanwhile: then nothing happens.
  if (!self || !made || !self->router_ || self->router_->place().kind != Route::Kind::home) co_return;
  self->router_->go(Route::episode(localPath(*made), EpisodeStage::record));
}

void HomePage::newEpisode() {
  if (router_) router_->go(Route::to(Route::Kind::newEpisode));
}

void HomePage::openPlan() {
  if (router_) router_->go(Route::to(Route::Kind::postingPlan));
}

void HomePage::showArchive() { setShowAll(true); }

void HomePage::backToStudio() {
  if (!data_) return;
  data_->setShowAll(false);
  // The query is cleared as well, so opening the archive again starts with an empty search.
  data_->setQuery({});
}

}  // namespace Corvane

#include "moc_HomePage.cpp"
