/*
 * Keeps the route asked for apart from the place shown, which is worked out at each call from the
 * route, the session and the show store. Whatever can alter the place runs inside changingPlace,
 * which compares the outcome with m_toldPlace and signals only a real difference. The sheet, the
 * palette and the hand-offs do not affect the place and go through store instead.
 */
#include "AppRouter.hpp"

#include "ShowStore.hpp"
#include "SignInState.hpp"

namespace Corvane {

namespace {

// Assigns before emitting, so that a slot reading the router already finds the new value.
template <typename T, typename Signal>
void store(AppRouter* router, T& field, const T& value, Signal signal) {
  if (field == value) return;
  field = value;
  Q_EMIT(router->*signal)();
}

}  // namespace

AppRouter::AppRouter(Route route, SignInState* session, ShowStore* setup, QObject* parent)
    : QObject(parent), m_route(std::move(route)), m_session(session), m_setup(setup) {
  // Both starting values are taken before connecting: the first sign-out must count as a step from
  // open to closed, and the first comparison needs a real place.
  m_lastOpen = session && session->opensStudio();
  m_toldPlace = place();
  if (session)
    connect(session, &SignInState::signedInChanged, this, [this] {
      changingPlace([this] {
        const bool now = m_session && m_session->opensStudio();
        // Only the step from open to closed during work keeps the studio open. Without m_lastOpen,
        // a session signal arriving while already signed out would open it.
        if (m_lastOpen && !now && m_working) m_keptOpen = true;
        if (now) m_keptOpen = false;
        m_lastOpen = now;
      });
    });
  if (setup) connect(setup, &ShowStore::showsChanged, this, [this] { changingPlace([] {}); });
}

template <typename Change>
void AppRouter::changingPlace(Change change) {
  change();
  // The session and the show store tell of changes already made: compare with the place told last.
  const Route now = place();
  if (now == m_toldPlace) return;
  m_toldPlace = now;
  Q_EMIT placeChanged();
}

ShowStore* AppRouter::setup() const { return m_setup; }

bool AppRouter::opens() const { return m_keptOpen || (m_session && m_session->opensStudio()); }

Route AppRouter::place() const {
  if (!opens() || !m_setup || !m_setup->hasShows()) return Route::to(Route::Kind::welcome);
  return m_route;
}

bool AppRouter::isOnboarding() const {
  const Route::Kind kind = place().kind;
  return kind == Route::Kind::welcome || kind == Route::Kind::soundCheck;
}

void AppRouter::setRoute(const Route& route) {
  if (m_route == route) return;
  // The route may change while the place stays welcome; then only routeChanged is sent.
  changingPlace([&] { m_route = route; });
  Q_EMIT routeChanged();
}

void AppRouter::setSheet(Sheet sheet) { store(this, m_sheet, sheet, &AppRouter::sheetChanged); }
void AppRouter::setPaletteOpen(bool open) { store(this, m_paletteOpen, open, &AppRouter::paletteOpenChanged); }
void AppRouter::setWantsAllEpisodes(bool wants) {
  store(this, m_wantsAllEpisodes, wants, &AppRouter::wantsAllEpisodesChanged);
}
void AppRouter::setWantsPlanTab(std::optional<PlanTab> tab) {
  store(this, m_wantsPlanTab, tab, &AppRouter::wantsPlanTabChanged);
}
void AppRouter::setWantsClipsTab(std::optional<ClipsTab> tab) {
  store(this, m_wantsClipsTab, tab, &AppRouter::wantsClipsTabChanged);
}
void AppRouter::setWantsEditAt(std::optional<std::int64_t> frame) {
  store(this, m_wantsEditAt, frame, &AppRouter::wantsEditAtChanged);
}

void AppRouter::setWantsSignIn(bool wants) { store(this, m_wantsSignIn, wants, &AppRouter::wantsSignInChanged); }

void AppRouter::go(const Route& route) {
  setSheet(Sheet::none);
  setPaletteOpen(false);
  setWantsAllEpisodes(false);
  setRoute(route);
}

void AppRouter::goToStage(EpisodeStage stage) {
  if (m_route.kind == Route::Kind::episode) go(Route::episode(m_route.package, stage));
}

void AppRouter::askSignIn() {
  // Set before navigating, so that the settings page finds the request when it appears; go leaves
  // this flag alone.
  setWantsSignIn(true);
  go(Route::to(Route::Kind::settings));
}

void AppRouter::setWorkRunning(bool running) {
  if (m_working == running) return;
  m_working = running;
  // The end of work drops the hold, so a signed-out window falls back to the welcome now.
  if (!running) changingPlace([this] { m_keptOpen = false; });
}

}  // namespace Corvane

#include "moc_AppRouter.cpp"
