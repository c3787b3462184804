/*
 * Feeds the show menu at the head of the sidebar by asking the show store and the library again on
 * each read, keeping only the open flag and guarded pointers between calls. One changed signal
 * serves all the properties that can vary: the setters forward the library's and the store's
 * signals into it, so views reread after any of them. Route changes go through close() instead.
 * Choosing or adding a show closes the menu first, then turns to the store or the router.
 */
#include "ShowSwitcherData.hpp"

#include "AppRouter.hpp"
#include "Library.hpp"
#include "ReleaseCadence.hpp"
#include "SidebarTexts.hpp"
#include "StudioSetup.hpp"

#include <QVariantMap>

namespace Corvane {

namespace {

QString episodesText(int count) {
  return count == 1 ? QString::fromUtf16(SidebarTexts::oneEpisode)
                    : QString::fromUtf16(SidebarTexts::episodeCount).arg(count);
}

}  // namespace

ShowSwitcherData::ShowSwitcherData(QObject* parent) : QObject(parent) {}

QObject* ShowSwitcherData::router() const { return router_; }
QObject* ShowSwitcherData::library() const { return library_; }

void ShowSwitcherData::setRouter(QObject* router) {
  // An object of another type casts to null and so counts as clearing the router. Comparing after
  // the cast keeps a repeated value from reconnecting or signalling.
  auto* typed = qobject_cast<AppRouter*>(router);
  if (router_ == typed) return;
  // Without this the old router's route changes would still close the menu.
  if (router_) disconnect(router_, nullptr, this, nullptr);
  router_ = typed;
  // Going anywhere closes the menu.
  if (router_) connect(router_, &AppRouter::routeChanged, this, &ShowSwitcherData::close);
  Q_EMIT changed();
}

void ShowSwitcherData::setLibrary(QObject* library) {
  auto* typed = qobject_cast<Library*>(library);
  if (library_ == typed) return;
  if (library_) disconnect(library_, nullptr, this, nullptr);
  // The store sends its own signals, so dropping the library's connections leaves these in place;
  // watched_ remembers which store they belong to.
  if (watched_) disconnect(watched_, nullptr, this, nullptr);
  library_ = typed;
  watched_ = library_ ? library_->setup() : nullptr;
  if (library_) connect(library_, &Library::stateChanged, this, &ShowSwitcherData::changed);
  if (watched_) {
    connect(watched_, &StudioSetup::showsChanged, this, &ShowSwitcherData::changed);
    connect(watched_, &StudioSetup::problemChanged, this, &ShowSwitcherData::changed);
  }
  Q_EMIT changed();
}

StudioSetup* ShowSwitcherData::setup() const { return watched_; }

QString ShowSwitcherData::initials() const {
  const auto show = setup() ? setup()->show() : std::nullopt;
  return show ? show->initials() : QString();
}

QString ShowSwitcherData::name() const {
  const auto show = setup() ? setup()->show() : std::nullopt;
  return show ? show->name : QString();
}

// Zero also stands for an unknown id or a missing library, so showLine() and rows() check the
// library's state before they show a count.
int ShowSwitcherData::count(const QString& showId) const {
  if (!library_ || !setup()) return 0;
  for (const auto& show : setup()->shows())
    if (show.id == showId) return int(library_->episodes(show).size());
  return 0;
}

QString ShowSwitcherData::showLine() const {
  // Until the library is read there is no count to tell, and none is told: the window's first
  // frame comes before the read.
  if (!library_ || library_->state() == Library::State::loading) return {};
  const auto show = setup() ? setup()->show() : std::nullopt;
  // Without a current show, every row of the library is counted.
  const int episodes = show ? count(show->id) : (library_ ? int(library_->rows().size()) : 0);
  // The release cadence comes from the releases already out; until there is one the line holds
  // the count alone.
  const auto cadence = library_ ? library_->cadence() : std::nullopt;
  if (!cadence) return episodesText(episodes);
  return QString::fromUtf16(SidebarTexts::cadenceLine).arg(title(*cadence)).arg(episodes);
}

QVariantList ShowSwitcherData::rows() const {
  QVariantList rows;
  if (!setup()) return rows;
  const auto current = setup()->show();
  // With two shows of 2 and 1 episodes, the second one current, the counts read "2 episodes" and
  // empty.
  const bool read = library_ && library_->state() != Library::State::loading;
  for (const auto& show : setup()->shows()) {
    const bool isCurrent = current && current->id == show.id;
    rows.append(QVariantMap{{QStringLiteral("id"), show.id},
                            {QStringLiteral("name"), show.name},
                            {QStringLiteral("current"), isCurrent},
                            {QStringLiteral("count"), isCurrent || !read ? QString() : episodesText(count(show.id))}});
  }
  return rows;
}

QString ShowSwitcherData::problem() const { return setup() ? setup()->problem() : QString(); }
QString ShowSwitcherData::newShow() { return QString::fromUtf16(SidebarTexts::newShow); }
QString ShowSwitcherData::hint() { return QString::fromUtf16(SidebarTexts::switchShows); }

void ShowSwitcherData::toggle() {
  open_ = !open_;
  Q_EMIT changed();
}

void ShowSwitcherData::close() {
  // A route change with the menu already shut stops here and causes no reread.
  if (!open_) return;
  open_ = false;
  Q_EMIT changed();
}

void ShowSwitcherData::choose(const QString& id) {
  close();
  // The store switches before the router moves, so whatever reacts to the route change already
  // finds the new show current.
  if (setup()) setup()->switchTo(id);
  if (router_) router_->go(Route::to(Route::Kind::home));
}

void ShowSwitcherData::add() {
  close();
  if (router_) router_->go(Route::to(Route::Kind::welcome));
}

}  // namespace Corvane

#include "moc_ShowSwitcherData.cpp"
