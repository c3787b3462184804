/*
 * Builds the sidebar's two blocks as lists of items, each with its look and the action it runs.
 * The lists are made anew on each read: views get them as plain maps through placeRows() and
 * episodeRows(), and hand back a block and an index, which activate() looks up in a freshly built
 * list. The setters and the constructor tie the router, library, show store, agents and hearings
 * to the one changed signal that makes views read again.
 */
#include "SidebarData.hpp"

#include "Agents.hpp"
#include "AppRouter.hpp"
#include "Hearings.hpp"
#include "Library.hpp"
#include "SidebarTexts.hpp"
#include "StudioSetup.hpp"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// What a stage gives an episode's row: its icon, its label and the stage page a click opens. The
// texts are pointers to constants that last for the whole program, so copies are cheap and stay
// valid.
struct StageLook {
  const char16_t* icon;
  const char16_t* detail;
  EpisodeStage opens;
};

// Both publishing and out open the publish page; they differ in icon and label.
StageLook lookOf(EpisodeStatus::Stage stage) {
  using Stage = EpisodeStatus::Stage;
  switch (stage) {
    case Stage::planning:
      return {u"sf:doc.text", SidebarTexts::plan, EpisodeStage::plan};
    case Stage::recording:
      return {u"sf:mic", SidebarTexts::record, EpisodeStage::record};
    case Stage::editing:
      return {u"sf:waveform", SidebarTexts::edit, EpisodeStage::edit};
    case Stage::packaging:
      return {u"sf:waveform", SidebarTexts::package, EpisodeStage::package};
    case Stage::clips:
      return {u"sf:waveform", SidebarTexts::clips, EpisodeStage::clips};
    case Stage::publishing:
      return {u"sf:waveform", SidebarTexts::publish, EpisodeStage::publish};
    case Stage::out:
      return {u"sf:checkmark.circle", SidebarTexts::live, EpisodeStage::publish};
  }
  // Reached only by a value outside the enumerators; such a row looks like planning.
  return {u"sf:doc.text", SidebarTexts::plan, EpisodeStage::plan};
}

// The action is left out, as a view has no use for a C++ function. A row's position is its only
// link back to its item, so the order here must stay that of the list activate() builds.
QVariantList asRows(const std::vector<SidebarItem>& items) {
  QVariantList rows;
  for (const auto& item : items)
    rows.append(QVariantMap{{u"icon"_s, item.icon},
                            {u"title"_s, item.title},
                            {u"detail"_s, item.detail},
                            {u"selected"_s, item.selected},
                            {u"button"_s, item.button}});
  return rows;
}

}  // namespace

// The clock defaults to the system time and can be replaced through setClock(), which lets a
// caller fix the moment at which a release counts as out.
SidebarData::SidebarData(QObject* parent)
    : QObject(parent), clock_([] { return QDateTime::currentSecsSinceEpoch(); }) {
  // An episode's row says while it is being heard.
  connect(&Hearings::shared(), &Hearings::changed, this, &SidebarData::changed);
}

QObject* SidebarData::router() const { return router_; }
QObject* SidebarData::library() const { return library_; }
QObject* SidebarData::agents() const { return agents_; }

void SidebarData::setRouter(QObject* router) {
  if (router_ == router) return;
  router_ = qobject_cast<AppRouter*>(router);
  watch(router_);
  Q_EMIT changed();
}

void SidebarData::setLibrary(QObject* library) {
  if (library_ == library) return;
  library_ = qobject_cast<Library*>(library);
  watch(library_);
  // The current show and its episodes come from the store, which reports changes by its own
  // signal, apart from the library's.
  if (library_ && library_->setup())
    connect(library_->setup(), &StudioSetup::showsChanged, this, &SidebarData::changed);
  Q_EMIT changed();
}

void SidebarData::setAgents(QObject* agents) {
  if (agents_ == agents) return;
  agents_ = qobject_cast<Agents*>(agents);
  watch(agents_);
  Q_EMIT changed();
}

// Picks the signals by the source's real type; null matches no branch and connects nothing. The
// router needs both of its signals, because places() marks its selection by route() while
// episodeRow() uses place().
void SidebarData::watch(QObject* source) {
  if (auto* router = qobject_cast<AppRouter*>(source)) {
    connect(router, &AppRouter::routeChanged, this, &SidebarData::changed);
    connect(router, &AppRouter::placeChanged, this, &SidebarData::changed);
  } else if (auto* library = qobject_cast<Library*>(source))
    connect(library, &Library::stateChanged, this, &SidebarData::changed);
  else if (auto* agents = qobject_cast<Agents*>(source))
    connect(agents, &Agents::changed, this, &SidebarData::changed);
}

std::vector<SidebarItem> SidebarData::places() const {
  // Without a router this stays empty, and an empty optional equals no kind, so no place is marked
  // selected.
  const auto kind = router_ ? std::optional(router_->route().kind) : std::nullopt;
  // The action holds its own guarded copy of the router pointer, so it does nothing if the router
  // is gone by the time it runs.
  const auto row = [&](const char16_t* icon, const char16_t* title, Route::Kind place) {
    return SidebarItem{
        QString::fromUtf16(icon), QString::fromUtf16(title), {}, kind == place, false, [router = router_, place] {
          if (router) router->go(Route::to(place));
        }};
  };
  std::vector<SidebarItem> items;
  items.push_back({u"sf:plus"_s, QString::fromUtf16(SidebarTexts::newEpisode), {}, false, true, [router = router_] {
                     if (router) router->go(Route::to(Route::Kind::newEpisode));
                   }});
  items.push_back(row(u"sf:square.grid.2x2", SidebarTexts::studio, Route::Kind::home));
  items.push_back(row(u"sf:calendar", SidebarTexts::postingPlan, Route::Kind::postingPlan));
  items.push_back(row(u"sf:paintpalette", SidebarTexts::brandKit, Route::Kind::brandKit));
  return items;
}

std::vector<SidebarItem> SidebarData::episodes() const {
  if (!library_) return {};
  // With no current show the block falls back to all of the library's rows.
  const auto show = library_->setup() ? library_->setup()->show() : std::nullopt;
  const QList<LibrarySummary> list = show ? library_->episodes(*show) : library_->rows();
  const std::int64_t now = clock_();
  std::vector<SidebarItem> items;
  // Numbers count down from the list's size, since the oldest episode comes last: with 7 episodes
  // the four rows are numbered 7, 6, 5 and 4. The number shows only in rows without a title.
  for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), 4); ++i) items.push_back(episodeRow(list[i], list.size() - i, now));
  // Four episodes fit without this entry; with five, four rows are followed by "All episodes" with
  // "5" as its detail.
  if (list.size() >= 5)
    items.push_back({u"sf:tray.full"_s, QString::fromUtf16(SidebarTexts::allEpisodes), QString::number(list.size()),
                     false, false, [router = router_] {
                       if (!router) return;
                       // go() clears the hand-off, so it is set after.
                       router->go(Route::to(Route::Kind::home));
                       router->setWantsAllEpisodes(true);
                     }});
  return items;
}

SidebarItem SidebarData::episodeRow(const LibrarySummary& summary, qsizetype number, std::int64_t now) const {
  auto stage = summary.status.reached;
  // A release time that has come overrides the stage reached: an episode still at editing with
  // release 1000 shows as live from now = 1000 on, the equal second included.
  if (summary.status.release && now >= *summary.status.release) stage = EpisodeStatus::Stage::out;
  const StageLook look = lookOf(stage);
  // The home fallback makes the next test fail before it touches a null router.
  const Route::Kind placeKind = router_ ? router_->place().kind : Route::Kind::home;
  const bool selected = placeKind == Route::Kind::episode && router_->place().package == summary.url.toLocalFile();
  // Being heard replaces only the label; the icon and the page that opens still follow the stage.
  const bool heard = Hearings::shared().heard(summary.url.toLocalFile());
  return {QString::fromUtf16(look.icon),
          summary.title.isEmpty() ? QString::fromUtf16(SidebarTexts::untitled).arg(number) : summary.title,
          QString::fromUtf16(heard ? SidebarTexts::transcribing : look.detail),
          selected,
          false,
          [router = router_, package = summary.url.toLocalFile(), opens = look.opens] {
            if (router) router->go(Route::episode(package, opens));
          }};
}

QVariantList SidebarData::placeRows() const { return asRows(places()); }
QVariantList SidebarData::episodeRows() const { return asRows(episodes()); }

QString SidebarData::showName() const {
  const auto show = library_ && library_->setup() ? library_->setup()->show() : std::nullopt;
  return show ? show->name : QString();
}

QString SidebarData::heading() { return QString::fromUtf16(SidebarTexts::episodes); }
QString SidebarData::producerTitle() { return QString::fromUtf16(SidebarTexts::producer); }

// Block 0 means the places and any other number the episodes. An index outside the list is
// ignored. The items are a local copy, so the running action stays alive even when the route
// change it causes makes views rebuild their rows.
void SidebarData::activate(int block, int index) {
  const auto items = block == 0 ? places() : episodes();
  if (index >= 0 && std::size_t(index) < items.size() && items[std::size_t(index)].action)
    items[std::size_t(index)].action();
}

}  // namespace Corvane

#include "moc_SidebarData.cpp"
