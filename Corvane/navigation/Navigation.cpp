/*
 * Holds the one object through which QML reaches the desk, the router, the Producer panel and the
 * menu commands, and derives from them what the page frame shows. The page's title and stages are
 * computed from the router's place on each read, and the router's and panel's signals are passed
 * on so that bindings read again. The object is kept in a file-level pointer that the first
 * install fills; start, shared and create all lead to it. Start-up that has its own objects or
 * show store must therefore call install or start before anything calls shared.
 */
#include "Navigation.hpp"

#include "Launch.hpp"
#include "NavigationTexts.hpp"
#include "StageSwitch.hpp"
#include "StandInSession.hpp"
#include "TextEditing.hpp"

#include <QFileInfo>
#include <QJSEngine>

namespace Corvane {

// The commands are built from m_desk and m_router, so those two must stay declared before
// m_commands in the class: members are initialised in the order of declaration, not of this list.
Navigation::Navigation(Desk* desk, AppRouter* router, ProducerPanel* producer, QObject* parent)
    : QObject(parent),
      m_desk(desk),
      m_router(router),
      m_producer(producer),
      m_commands(new StudioCommands(m_desk, m_router, TextEditing::shared(), this)) {
  // The window's views read these as long as the program runs; QML never deletes them.
  for (QObject* held : std::initializer_list<QObject*>{m_desk, m_router, m_producer, m_router->session()})
    if (held) QJSEngine::setObjectOwnership(held, QJSEngine::CppOwnership);
  connect(m_desk, &Desk::workingChanged, m_router, &AppRouter::setWorkRunning);
  // The title, onEpisode and the stages all depend on the router's place, so one signal serves the
  // three of them.
  connect(m_router, &AppRouter::placeChanged, this, &Navigation::pageChanged);
  connect(m_producer, &ProducerPanel::openChanged, this, &Navigation::producerLabelChanged);
}

namespace {
// Set once by install and not cleared afterwards; the object is made without a parent.
Navigation* made = nullptr;
}

// The first call wins: with an object already there, the arguments are not used and the earlier
// object is returned.
Navigation* Navigation::install(Desk* desk, AppRouter* router, ProducerPanel* producer) {
  if (!made) made = new Navigation(desk, router, producer);
  return made;
}

Navigation* Navigation::start(const Launch& launch, ShowStore* setup) {
  // Tested here as well as in install, so that no desk, router, session or panel is made just to
  // be left unused.
  if (made) return made;
  return install(new Desk, new AppRouter(launch.firstRoute(), new StandInSession, setup), new ProducerPanel);
}

// Passes no show store, so a first call from here gives a router without one.
Navigation* Navigation::shared() { return start(Launch::current()); }

// The factory the QML engine calls for the singleton. It hands out the object C++ uses, and C++
// ownership keeps an engine that shuts down from deleting it.
Navigation* Navigation::create(QQmlEngine*, QJSEngine*) {
  Navigation* navigation = shared();
  QJSEngine::setObjectOwnership(navigation, QJSEngine::CppOwnership);
  return navigation;
}

QString Navigation::pageTitle() const {
  using Kind = Route::Kind;
  const Route place = m_router->place();
  switch (place.kind) {
    case Kind::welcome:
      return NavigationTexts::welcome;
    case Kind::home:
      return NavigationTexts::studio;
    case Kind::newEpisode:
      return NavigationTexts::newEpisode;
    case Kind::postingPlan:
      return NavigationTexts::postingPlan;
    case Kind::brandKit:
      return NavigationTexts::brandKit;
    case Kind::settings:
      return NavigationTexts::settings;
    case Kind::soundCheck:
      return NavigationTexts::soundCheck;
    case Kind::episode:
      // Drops the folder and the last suffix alone, so a package "Talk 1.2.x" is titled "Talk
      // 1.2".
      return QFileInfo(place.package).completeBaseName();
  }
  return {};
}

bool Navigation::onEpisode() const { return m_router->place().kind == Route::Kind::episode; }

QVariantList Navigation::stages() const {
  if (!onEpisode()) return {};
  StageSwitch row{m_router->placeStage(), EpisodeStage::plan, false, false};
  return row.variantItems();
}

QString Navigation::producerLabel() const {
  return m_producer->isOpen() ? NavigationTexts::hideProducer : NavigationTexts::showProducer;
}

}  // namespace Corvane

namespace Corvane {

QString Navigation::paletteKeys() const {
  // Without commands, or without one called "palette", the text is empty.
  const auto palette = m_commands ? m_commands->command(QStringLiteral("palette")) : std::nullopt;
  return palette ? palette->shortcut.toString(QKeySequence::NativeText) : QString();
}

// Read by QML as a constant property with no change signal, so what is put here must hold for the
// whole run.
QVariantMap Navigation::texts() const {
  using namespace Qt::StringLiterals;
  return {{u"askOrJump"_s, NavigationTexts::askOrJump},
          // The palette's key in this desktop's words, as the menu shows it.
          {u"paletteShortcut"_s, paletteKeys()},
          {u"stillSaving"_s, NavigationTexts::stillSaving},
          {u"quitAnyway"_s, NavigationTexts::quitAnyway},
          {u"menu"_s, NavigationTexts::menuLabel},
          {u"welcome"_s, NavigationTexts::welcome},
          {u"soundCheck"_s, NavigationTexts::soundCheck},
          {u"closeWindow"_s, NavigationTexts::closeWindow},
          {u"minimiseWindow"_s, NavigationTexts::minimiseWindow},
          {u"zoomWindow"_s, NavigationTexts::zoomWindow},
          {u"restoreWindow"_s, NavigationTexts::restoreWindow},
          {u"needsAccount"_s, NavigationTexts::needsAccount},
          {u"noHostedService"_s, NavigationTexts::noHostedService},
          {u"signIn"_s, NavigationTexts::signIn},
          {u"skipSoundCheck"_s, NavigationTexts::skipSoundCheck},
          {u"updatesClose"_s, NavigationTexts::updatesClose}};
}

QString Navigation::needsAccountText(const QString& what, bool hosted) {
  // With nothing named, the whole sentence that begins with "This" is used; otherwise the name
  // fills %1 of its twin.
  if (what.isEmpty()) return hosted ? NavigationTexts::needsAccount : NavigationTexts::noHostedService;
  return (hosted ? NavigationTexts::thingNeedsAccount : NavigationTexts::thingNoHostedService).arg(what);
}

QVariantMap Navigation::windowButtons() const {
  using namespace Qt::StringLiterals;
  // Round buttons 24 points across, 8 apart, as the desktop draws its own. In the studio the one
  // nearest the corner has its centre 30 points from it; `studioReach` is how far the buttons
  // then reach from the corner along the top, to their inner edge.
  constexpr int size = 24, step = 32, studioCentre = 30;
  const auto count = static_cast<int>(m_buttons.buttons.size());
  // From the corner to the first centre, a step for each further button, then half a button to the
  // edge: three buttons give 30 + 32 * 2 + 12 = 106, one gives 42. No buttons reserve nothing.
  const int reach = count == 0 ? 0 : studioCentre + step * (count - 1) + size / 2;
  return {{u"right"_s, m_buttons.right},
          {u"buttons"_s, m_buttons.names()},
          {u"size"_s, size},
          {u"step"_s, step},
          {u"studioReach"_s, reach}};
}

void Navigation::setWindowButtonLayout(WindowButtonLayout layout) {
  // An equal layout stops here, so bindings on windowButtons are not run again for no change.
  if (m_buttons == layout) return;
  m_buttons = std::move(layout);
  Q_EMIT windowButtonsChanged();
}

}  // namespace Corvane

#include "moc_Navigation.cpp"
