/*
 * Derives the home page's content from the library and runs its slow work in coroutines. The
 * synchronous getters read one cached home list, which is dropped when the library or the shows
 * change and rebuilt at the next read. Reading facts, searching and preparing the index copy what
 * they need, leave the main thread and check on return that the model still exists and that their
 * result is still wanted. A search and a preparation share one index, and counters decide which
 * result is kept. A search that meets a running preparation parks itself and is started again when
 * that ends.
 */
#include "HomeData.hpp"

#include "AppRouter.hpp"
#include "Background.hpp"
#include "EpisodeFolders.hpp"
#include "HomeTexts.hpp"
#include "LibraryError.hpp"
#include "SaidFolding.hpp"

#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <cmath>
#include <numeric>
#include <unicode/ucal.h>

namespace Corvane {

namespace {

// A calendar of the default locale and time zone at the given second; closed by its owner.
struct HomeCalendar {
  // Null means that ICU could not open a calendar, so users of this type test it before reading a
  // field.
  UCalendar* calendar = nullptr;
  explicit HomeCalendar(std::int64_t seconds) {
    UErrorCode status = U_ZERO_ERROR;
    calendar = ucal_open(nullptr, 0, nullptr, UCAL_DEFAULT, &status);
    if (U_FAILURE(status)) {
      calendar = nullptr;
      return;
    }
    ucal_setMillis(calendar, static_cast<UDate>(seconds) * 1000.0, &status);
  }
  ~HomeCalendar() {
    if (calendar) ucal_close(calendar);
  }
  // A copy would close the same calendar twice.
  HomeCalendar(const HomeCalendar&) = delete;
  HomeCalendar& operator=(const HomeCalendar&) = delete;
};

// Trimmed of spaces and tabs only: a line break typed into the field stays part of the query.
QString spacesTrimmed(const QString& text) {
  qsizetype from = 0, to = text.size();
  const auto space = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (from < to && space(text[from])) ++from;
  while (to > from && space(text[to - 1])) --to;
  // For text made only of spaces and tabs the first loop runs to the end, both positions meet and
  // the result is empty.
  return text.mid(from, to - from);
}

QCoro::Task<> sleepFor(std::chrono::milliseconds wait) { co_await QCoro::sleepFor(wait); }

// The index over exactly these packages (off the main thread): `before` itself when it holds
// them all as they are, so the old one is neither copied nor freed where it is kept.
std::shared_ptr<const SaidIndex> updatedIndex(const std::shared_ptr<const SaidIndex>& before,
                                              const std::vector<SaidIndex::Package>& packages,
                                              SaidIndex::Cancelled cancelled) {
  SaidIndex::Update next = before->updated(packages, cancelled);
  // Handing back the same pointer also tells later searches nothing was read, so they go on
  // sharing one index.
  if (!next.changed) return before;
  return std::make_shared<const SaidIndex>(std::move(next.index));
}

}  // namespace

HomeData::Seams HomeData::standardSeams() {
  // Nobody counts as signed in here and there is no source of posts, so with these seams
  // loadScheduledPosts ends at once. A caller that wants posts replaces both.
  return {[] { return QDateTime::currentSecsSinceEpoch(); }, &sleepFor, QLocale::system(), [] { return false; },
          nullptr};
}

HomeData::HomeData(Library* library, bool showAll, QString movies, std::optional<HomeFacts> facts, Seams seams,
                   QObject* parent)
    : QObject(parent),
      showAll_(showAll),
      facts_(facts.value_or(HomeFacts{})),
      library_(library),
      movies_(std::move(movies)),
      factsGiven_(facts.has_value()),
      seams_(std::move(seams)) {
  connect(library_, &Library::stateChanged, this, [this] {
    // The list goes before the signal, so a listener that asks for episodes gets the new ones.
    forgetList();
    Q_EMIT libraryChanged();
  });
  // Before anyone told of the change reads the list again.
  if (auto* setup = library_->setup()) connect(setup, &StudioSetup::showsChanged, this, &HomeData::forgetList);
}

HomeData::~HomeData() {
  // Background work holds these flags through shared pointers of its own, so it can still read
  // them after the model is gone. Raising them asks it to stop early.
  if (searching_) searching_->store(true);
  gone_->store(true);
}

void HomeData::setShowAll(bool showAll) {
  if (showAll_ == showAll) return;
  showAll_ = showAll;
  Q_EMIT showAllChanged();
  // The task is not awaited: a QCoro coroutine starts at the call and runs on by itself.
  if (showAll_) prepareIndex();
}

void HomeData::setQuery(const QString& query) {
  if (query_ == query) return;
  query_ = query;
  Q_EMIT queryChanged();
  searchSaid();
}

void HomeData::setSaid(std::vector<SaidIndex::Hit> said) {
  if (said_ == said) return;
  said_ = std::move(said);
  Q_EMIT saidChanged();
}

void HomeData::setProblem(const QString& problem) {
  if (problem_ == problem) return;
  problem_ = problem;
  Q_EMIT problemChanged();
}

QString HomeData::greeting() const {
  const HomeCalendar at(now());
  UErrorCode status = U_ZERO_ERROR;
  // Without a calendar the hour counts as 0, which falls through both ranges to the evening
  // greeting.
  const int32_t hour = at.calendar ? ucal_get(at.calendar, UCAL_HOUR_OF_DAY, &status) : 0;
  if (hour >= 5 && hour <= 11) return HomeTexts::morning;
  if (hour >= 12 && hour <= 17) return HomeTexts::afternoon;
  return HomeTexts::evening;
}

std::int64_t HomeData::monthStart() const {
  const std::int64_t seconds = now();
  const HomeCalendar at(seconds);
  if (!at.calendar) return seconds;
  UErrorCode status = U_ZERO_ERROR;
  // The day and the clock fields are set back while month and year stay. In the default zone, 17
  // March 14:30 becomes 1 March 00:00:00.
  ucal_set(at.calendar, UCAL_DAY_OF_MONTH, 1);
  ucal_set(at.calendar, UCAL_HOUR_OF_DAY, 0);
  ucal_set(at.calendar, UCAL_MINUTE, 0);
  ucal_set(at.calendar, UCAL_SECOND, 0);
  ucal_set(at.calendar, UCAL_MILLISECOND, 0);
  const UDate start = ucal_getMillis(at.calendar, &status);
  // On failure the present moment stands in for the month's start, so callers still get a usable
  // time.
  if (U_FAILURE(status)) return seconds;
  return static_cast<std::int64_t>(std::floor(start / 1000.0));
}

HomeData::State HomeData::state() const {
  switch (library_->state()) {
    case Library::State::loaded: {
      const auto rows = library_->rows();
      // The page depends on the whole library, not on the current show: a show without episodes
      // still gives a ready page when other rows exist.
      if (rows.isEmpty()) return {Page::empty, {}, {}};
      return {Page::ready, {}, rows};
    }
    case Library::State::failed:
      // A failed state without a stored error is told as an unavailable folder.
      return {Page::failed, message(library_->error().value_or(LibraryError::folderUnavailable)), {}};
    case Library::State::loading:
      break;
  }
  return {Page::loading, {}, {}};
}

const HomeData::Listed& HomeData::listed() const {
  if (!listed_) {
    Listed made;
    const auto show = library_->setup() ? library_->setup()->show() : std::nullopt;
    // Without a setup or a current show the list covers the whole library.
    made.episodes = show ? library_->episodes(*show) : library_->rows();
    made.positions.reserve(made.episodes.size());
    for (qsizetype i = 0; i < made.episodes.size(); ++i)
      if (!made.positions.contains(made.episodes[i].url)) made.positions.insert(made.episodes[i].url, i);
    // Kept behind a shared pointer so that a running search holds its packages and urls even after
    // the list is forgotten.
    auto searched = std::make_shared<Searched>();
    searched->packages.reserve(std::size_t(made.episodes.size()));
    searched->urls.reserve(std::size_t(made.episodes.size()));
    for (const auto& episode : made.episodes) {
      searched->packages.emplace_back(episode.url, episode.modified);
      searched->urls.push_back(episode.url);
    }
    made.searched = std::move(searched);
    listed_ = std::move(made);
  }
  return *listed_;
}

QList<LibrarySummary> HomeData::episodes() const { return listed().episodes; }

std::optional<LibrarySummary> HomeData::current() const {
  const auto list = episodes();
  if (list.isEmpty()) return std::nullopt;
  const std::int64_t at = now();
  // An episode is passed over once its stage is out or its release time has come, whichever is
  // first. A release exactly at `at` counts as come.
  for (const auto& episode : list)
    if (episode.status.reached != EpisodeStatus::Stage::out && (!episode.status.release || *episode.status.release > at))
      return episode;
  return list.first();
}

QList<LibrarySummary> HomeData::recent() const { return episodes().mid(0, 3); }

std::vector<qsizetype> HomeData::archivePlaces() const {
  const Listed& list = listed();
  std::vector<qsizetype> places;
  const QString trimmed = spacesTrimmed(query_);
  if (trimmed.isEmpty()) {
    places.resize(std::size_t(list.episodes.size()));
    std::iota(places.begin(), places.end(), qsizetype(0));
    return places;
  }
  // Folded at the first query, not when the page first shows.
  if (list.foldedTitles.empty())
    for (const auto& episode : list.episodes) listed_->foldedTitles.push_back(SaidFolding::folded(episode.title));
  // The query is folded in the same way as the titles; otherwise equal text could fail to match.
  const std::u16string needle = SaidFolding::folded(trimmed);
  for (qsizetype i = 0; i < list.episodes.size(); ++i)
    if (list.foldedTitles[static_cast<std::size_t>(i)].find(needle) != std::u16string::npos) places.push_back(i);
  return places;
}

HomeData::Out HomeData::out() const {
  const std::int64_t at = now(), month = monthStart();
  Out counted;
  for (const auto& episode : episodes())
    if (episode.status.release && *episode.status.release <= at) {
      ++counted.all;
      // Counted within the total. On 15 June, a release on 3 June counts in both numbers, one on
      // 20 May only in the total, and one on 20 June in neither.
      if (*episode.status.release >= month) ++counted.thisMonth;
    }
  return counted;
}

HomeData::Edited HomeData::editedThisMonth() const {
  const std::int64_t month = monthStart();
  Edited counted;
  for (const auto& episode : episodes())
    if (episode.modified >= month && episode.length > 0) {
      ++counted.episodes;
      counted.frames += episode.length;
    }
  return counted;
}

std::int64_t HomeData::number(const LibrarySummary& episode) const {
  const Listed& list = listed();
  const auto found = list.positions.constFind(episode.url);
  // With five episodes, place 0 gets number 5 and place 4 gets 1. An episode that is not in the
  // list gets 5, the same as the newest.
  return found == list.positions.cend() ? list.episodes.size() : list.episodes.size() - *found;
}

std::optional<LibrarySummary> HomeData::episode(const QUrl& url) const {
  const Listed& list = listed();
  const auto found = list.positions.constFind(url);
  if (found == list.positions.cend()) return std::nullopt;
  return list.episodes[*found];
}

VezuveVor::CoverLook HomeData::cover(const LibrarySummary& episode) const {
  if (episode.cover) return *episode.cover;
  const auto show = library_->setup() ? library_->setup()->show() : std::nullopt;
  // The episode's own look came first; then follows the show's brand, then the standard one. The
  // show stays in a local because the brand may refer into it.
  const Brand& brand = show ? show->brand : Brand::standard();
  return {brand.palette.toStdString(), rawValue(brand.font).toStdString(), std::nullopt};
}

HomeFacts::Place HomeData::place(const LibrarySummary& episode) const {
  const std::int64_t numbered = number(episode);
  const QString show = EpisodeFolders::show(library_->setup() ? library_->setup()->show() : std::nullopt);
  const QString name = EpisodeFolders::episode(numbered, episode.title);
  // The same show and episode names are used under both roots, the movies folder and the library's
  // Exports folder, so the two paths differ only in where they begin.
  const QString movies = QDir(QDir(movies_).filePath(show)).filePath(name);
  const QString host = QDir(QDir(QDir(library_->folder()).filePath(QStringLiteral("Exports"))).filePath(show)).filePath(name);
  return {episode.url, numbered, episode.length, movies, host, EpisodeFolders::sceneVideo()};
}

QCoro::Task<> HomeData::readFacts() {
  // Facts handed to the constructor are final: neither this read nor loadScheduledPosts goes on
  // when they were given.
  if (factsGiven_) co_return;
  std::vector<HomeFacts::Place> places;
  // The places are gathered before the wait, because they read the cached list and the library;
  // the background work then needs only these copies.
  for (const auto& episode : episodes().mid(0, HomeFacts::mostPlaces)) places.push_back(place(episode));
  const std::int64_t at = now();
  // A read started later wins over this one, however the two finish.
  const std::uint64_t reading = ++factsReads_;
  // The model can be destroyed during the wait. After it, members are reached only through this
  // pointer once it has been tested.
  QPointer<HomeData> self(this);
  const auto scan = [places, at] { return HomeFacts::read(places, at); };
  HomeFacts read = co_await background(scan);
  // With two reads under way as 1 and 2, the counter stands at 2, so read 1 is dropped even if it
  // finishes last. Equal facts send no signal.
  if (!self || self->factsReads_ != reading || self->facts_ == read) co_return;
  self->facts_ = std::move(read);
  Q_EMIT self->factsChanged();
}

QCoro::Task<> HomeData::loadScheduledPosts() {
  if (factsGiven_ || !seams_.posts || !seams_.signedIn || !seams_.signedIn()) co_return;
  QPointer<HomeData> self(this);
  // A local copy keeps the source alive during the wait even if the model and its seams go.
  auto source = seams_.posts;
  const auto rows = co_await source();
  // No answer leaves the earlier posts in place; an empty answer goes on and can clear them.
  if (!self || !rows) co_return;
  auto posts = HomePosts::scheduled(*rows, self->now(), self->locale());
  if (posts == self->scheduledPosts_) co_return;
  self->scheduledPosts_ = std::move(posts);
  Q_EMIT self->scheduledPostsChanged();
}

QCoro::Task<std::optional<QUrl>> HomeData::newEpisode() {
  // Only one creation runs at a time; a press during the wait returns none and leaves the problem
  // text alone.
  if (isStarting_) co_return std::nullopt;
  isStarting_ = true;
  setProblem({});
  QPointer<HomeData> self(this);
  QPointer<Library> library(library_);
  const QString title;
  auto made = co_await library->create(title);
  // The package may already be made when the model goes, so its url is still returned, though no
  // member can be updated.
  if (!self) co_return made ? std::optional(QUrl::fromLocalFile(QString::fromStdString(made->url.string()))) : std::nullopt;
  // Cleared before the result is looked at, so a failure also allows another try.
  self->isStarting_ = false;
  if (!made) {
    self->setProblem(message(made.error()));
    co_return std::nullopt;
  }
  co_return QUrl::fromLocalFile(QString::fromStdString(made->url.string()));
}

void HomeData::take(AppRouter& router) {
  if (!router.wantsAllEpisodes()) return;
  // The request is cleared first, so it is taken once and a later call does not open the archive
  // again.
  router.setWantsAllEpisodes(false);
  setShowAll(true);
}

void HomeData::searchSaid() {
  // Raised even when the new query is too short to search, so that an older search cannot bring
  // its hits back.
  ++generation_;
  waitingSearch_ = 0;
  if (searching_) searching_->store(true);
  searching_.reset();
  const QString trimmed = query_.trimmed();
  // Shorter queries search nothing and clear the hits. The trim comes first, so "ab " has two
  // characters and stops here.
  if (SaidFolding::characters(trimmed) < 3) {
    setSaid({});
    return;
  }
  // A fresh flag per search, because the old one stays raised for the work that still holds it.
  searching_ = std::make_shared<std::atomic<bool>>(false);
  search(generation_, trimmed, listed().searched, searching_, false);
}

QCoro::Task<> HomeData::search(std::uint64_t generation, QString query, std::shared_ptr<const Searched> searched,
                               std::shared_ptr<std::atomic<bool>> cancelled, bool debounced) {
  QPointer<HomeData> self(this);
  // A search restarted by prepareIndex has already waited once and skips the delay.
  if (!debounced) {
    auto sleep = seams_.sleep;
    co_await sleep(debounce);
  }
  // If "pod" becomes "podc" within the 150 ms, the first search wakes with an old generation and
  // ends before reading a package.
  if (!self || self->generation_ != generation || cancelled->load()) co_return;
  // The packages are being read already: the search goes on once they are in.
  if (self->preparing_) {
    self->waitingSearch_ = generation;
    co_return;
  }
  const QLocale locale = self->locale();
  // The work captures copies and shared pointers only. The bare flag pointer passed on inside
  // stays valid because the lambda holds its owner.
  const auto work = [before = self->index_, searched, query, locale, cancelled] {
    auto next = updatedIndex(before, searched->packages, cancelled.get());
    auto hits = next->hits(query, searched->urls, locale, saidPerEpisode, saidMost, cancelled.get());
    return std::pair{std::move(next), std::move(hits)};
  };
  auto [next, hits] = co_await background(work);
  // Checked again after the work, since the query may have changed meanwhile; a stale search drops
  // its index along with its hits.
  if (!self || self->generation_ != generation || cancelled->load()) co_return;
  self->index_ = std::move(next);
  // Tells a preparation that began earlier that its own index is no longer the latest.
  ++self->indexKept_;
  self->setSaid(std::move(hits));
  Q_EMIT self->searchFinished();
}

QCoro::Task<> HomeData::prepareIndex() {
  // A second opening of the archive while packages are being read joins the read already running.
  if (preparing_) co_return;
  preparing_ = true;
  QPointer<HomeData> self(this);
  const std::uint64_t kept = indexKept_;
  // Stopped only when the model goes: a search typed meanwhile waits for it instead of reading again.
  const auto work = [before = index_, searched = listed().searched, gone = gone_] {
    return updatedIndex(before, searched->packages, gone.get());
  };
  std::shared_ptr<const SaidIndex> next = co_await background(work);
  if (!self) co_return;
  self->preparing_ = false;
  // If the count was 4 at the start and a search has since made it 5, that search's index stays
  // and this one is dropped.
  if (self->indexKept_ == kept) {
    self->index_ = std::move(next);
    ++self->indexKept_;
  }
  Q_EMIT self->indexPrepared();
  // The search that waited, as its query asked when it began.
  const std::uint64_t waiting = std::exchange(self->waitingSearch_, 0);
  // Zero stands for no waiting search, which works because generations in use begin at 1. A
  // differing generation means that the query has changed since.
  if (waiting == 0 || waiting != self->generation_ || !self->searching_) co_return;
  // The list is read anew, as the library may have changed during the wait. The matching
  // generation shows that the query and its flag are still those of the parked search.
  self->search(waiting, self->query_.trimmed(), self->listed().searched, self->searching_, true);
}

}  // namespace Corvane

#include "moc_HomeData.cpp"
