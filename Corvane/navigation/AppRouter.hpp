#pragma once

#include "ClipsTab.hpp"
#include "EpisodeStage.hpp"
#include "PlanTab.hpp"
#include "Route.hpp"
#include "Sheet.hpp"
#include "SignInState.hpp"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>

namespace Corvane {

class ShowStore;

// The window's one navigation state: the place asked for, the sheet over it, whether the command
// palette is open, and the one-shot hand-offs through which one screen asks another to show
// something when it comes into view. Every change is told only when the value really changes.
class AppRouter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at start")
  Q_PROPERTY(int placeKind READ placeKind NOTIFY placeChanged)
  Q_PROPERTY(QString placePackage READ placePackage NOTIFY placeChanged)
  Q_PROPERTY(Corvane::EpisodeStages::EpisodeStage placeStage READ placeStage NOTIFY placeChanged)
  Q_PROPERTY(bool isOnboarding READ isOnboarding NOTIFY placeChanged)
  Q_PROPERTY(Corvane::SignInState* session READ session CONSTANT)
  Q_PROPERTY(bool isPaletteOpen READ isPaletteOpen WRITE setPaletteOpen NOTIFY paletteOpenChanged)
  Q_PROPERTY(Corvane::Sheets::Sheet sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
  Q_PROPERTY(bool wantsSignIn READ wantsSignIn WRITE setWantsSignIn NOTIFY wantsSignInChanged)
 public:
  AppRouter(Route route, SignInState* session, ShowStore* setup, QObject* parent = nullptr);

  const Route& route() const { return m_route; }
  // The sign-in session the place rule follows, kept for the life of the router.
  SignInState* session() const { return m_session; }
  // The show store the place is judged by (the brand kit's undo steps live there too).
  ShowStore* setup() const;
  Sheet sheet() const { return m_sheet; }
  bool isPaletteOpen() const { return m_paletteOpen; }
  bool wantsAllEpisodes() const { return m_wantsAllEpisodes; }
  std::optional<PlanTab> wantsPlanTab() const { return m_wantsPlanTab; }
  std::optional<ClipsTab> wantsClipsTab() const { return m_wantsClipsTab; }
  std::optional<std::int64_t> wantsEditAt() const { return m_wantsEditAt; }
  // Hand-off: the settings page should bring its account card's sign-in into view.
  bool wantsSignIn() const { return m_wantsSignIn; }

  void setRoute(const Route& route);
  void setSheet(Sheet sheet);
  void setPaletteOpen(bool open);
  void setWantsAllEpisodes(bool wants);
  void setWantsPlanTab(std::optional<PlanTab> tab);
  void setWantsClipsTab(std::optional<ClipsTab> tab);
  void setWantsEditAt(std::optional<std::int64_t> frame);
  void setWantsSignIn(bool wants);

  // The place the window shows: the route while the studio opens (someone is signed in, or
  // local use was chosen) and a show exists, else the welcome. A session that ends while work
  // runs (a recording, an export...) keeps the place until that work has ended.
  Route place() const;
  bool isOnboarding() const;
  int placeKind() const { return int(place().kind); }
  QString placePackage() const { return place().package; }
  EpisodeStage placeStage() const { return place().stage; }

  // Closes the sheet and the palette, clears the whole-archive hand-off and asks for the route;
  // the other hand-offs stay.
  void go(const Route& route);
  Q_INVOKABLE void goToStage(Corvane::EpisodeStages::EpisodeStage stage);
  Q_INVOKABLE void goHome() { go(Route::to(Route::Kind::home)); }
  // What a "Sign in" button does where a hosted job needs an account: the settings page, its
  // account card's sign-in in view.
  Q_INVOKABLE void askSignIn();

  // Whether work that a quit must await is running (told by the desk).
  void setWorkRunning(bool running);

 Q_SIGNALS:
  void routeChanged();
  void placeChanged();
  void sheetChanged();
  void paletteOpenChanged();
  void wantsAllEpisodesChanged();
  void wantsPlanTabChanged();
  void wantsClipsTabChanged();
  void wantsEditAtChanged();
  void wantsSignInChanged();

 private:
  // Signed in, or local use chosen, or a session that ended while work ran.
  bool opens() const;
  // Runs a change and tells of a new place when the place differs from the one told last.
  template <typename Change>
  void changingPlace(Change change);

  Route m_route;
  Sheet m_sheet = Sheet::none;
  bool m_paletteOpen = false;
  bool m_wantsAllEpisodes = false;
  std::optional<PlanTab> m_wantsPlanTab;
  std::optional<ClipsTab> m_wantsClipsTab;
  std::optional<std::int64_t> m_wantsEditAt;
  bool m_wantsSignIn = false;
  QPointer<SignInState> m_session;
  QPointer<ShowStore> m_setup;
  bool m_working = false;
  bool m_keptOpen = false;  // signed out while work ran: the place stays until it ends
  bool m_lastOpen = false;
  Route m_toldPlace;
};

}  // namespace Corvane
