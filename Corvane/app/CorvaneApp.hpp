#pragma once

#include "AppDelegate.hpp"
#include "Launch.hpp"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace Corvane {

class Agents;
class AppRouter;
class Desk;
class Library;
class ProducerPanel;
class SignInState;
class SingleStudio;
class SoundLibrary;
class StudioSetup;
class UsageAnalytics;

// The application's start-up: the application-wide objects made in one fixed order on the main
// thread, the one window, and the work that runs once the window is first shown. Each step that
// reaches outside the process (the command line, the one-studio claim, the backend client, the
// Producer's programs, the fonts, the process's limits, the window) goes through `Seams`, which
// tests replace.
class CorvaneApp : public QObject {
  Q_OBJECT
 public:
  // The steps, in the order they are taken.
  enum class Step {
    delegate,      // the application delegate, with no desk and no engine client
    launch,        // the launch options, read once
    claim,         // this studio's claim on its library (a second start raises the first and goes)
    desk,          // the desk, with no open episode
    showStore,     // the show store on the episodes folder and the user settings
    soundLibrary,  // the sound library on the support folder, nothing read yet
    library,       // the episode library, loading, not scanned yet
    firstRoute,    // the episode to open at its stage, else home
    fonts,         // the design fonts registered, and the type scale's made ready on the main thread
    session,       // the sign-in session over the backend client's state, local use as kept
    router,        // the router at the first route over the session and the show store
    agents,        // the Producer's agents on the support folder's "Producer" folder
    producer,      // the Producer panel model, open as "producer.open" says
    fileLimit,     // the open-files soft limit raised
    window,        // the window "studio" over the objects above
  };
  Q_ENUM(Step)
  // What the Producer panel model is made over.
  struct ProducerParts {
    ProducerPanel* panel;
    Desk* desk;
    AppRouter* router;
    Library* library;
    Agents* agents;
  };
  struct Seams {
    std::function<const Launch&()> launch;
    // None when another studio over the same library runs (asked to raise its window by then).
    std::function<std::unique_ptr<SingleStudio>(const QString& episodes)> claim;
    // Starts watching the network's reachability (`Connection::shared()`).
    std::function<void()> connection;
    // The user settings (the show store's sound check).
    std::function<std::unique_ptr<QSettings>()> settings;
    // The sign-in session over the backend client, with the local-use choice kept in the user
    // settings. The client is made on its first read, here or, where the session leaves it for
    // later, by `client`.
    std::function<std::unique_ptr<SignInState>(QSettings* settings)> session;
    // Makes the backend client where the session left it for later, once the window has shown.
    std::function<void(CorvaneApp& app)> client;
    // Where the product analytics events go (`Events`) from the window's first showing, over the
    // same backend client; none keeps them in the process's recorder.
    std::function<std::unique_ptr<UsageAnalytics>()> analytics;
    std::function<std::unique_ptr<Agents>(const QString& folder)> agents;
    std::function<std::unique_ptr<QObject>(const ProducerParts&)> producer;
    // Begins the fonts' registration as soon as this process is the studio, for the steps after
    // to go on meanwhile; `fonts` then waits for it. None: `fonts` does all of it.
    std::function<void()> fontsAhead;
    std::function<void()> fonts;
    // Begins loading the window's QML types on the engine's loader thread, for the steps after to
    // go on meanwhile, and gives what holds that loading until `window` has taken what it loaded.
    // None: `window` loads all of it.
    std::function<std::unique_ptr<QObject>(CorvaneApp& app)> windowAhead;
    std::function<void()> fileLimit;
    // Settles, just before the window is made, what its scene graph learns of the display's
    // driver (the driver's set-up ahead, which the caller owns), calling `meanwhile` as it waits.
    // None: nothing to settle.
    std::function<void(const std::function<void()>& meanwhile)> beforeWindow;
    // The window over the application's objects; none when it could not be made.
    std::function<QQuickWindow*(CorvaneApp& app)> window;
    // The scripted launch modes the launch options ask for (the automation driver).
    std::function<void(const Launch& launch, Desk* desk)> launchModes;
    // The scripted runs (the test episode, the timeline exercise, the soak), when the program has them.
    std::function<void(CorvaneApp& app)> scripted;
    // Told of each step once it is taken (tests).
    std::function<void(Step)> building;

    // This system's: the process's command line, QSettings, Agents::live... The Producer panel
    // model is the caller's to give.
    static Seams live();
  };
  enum class Started { running, anotherStudio, noWindow };

  explicit CorvaneApp(Seams seams, QObject* parent = nullptr);
  ~CorvaneApp() override;

  // Takes every step in order. Only another running studio and a window that cannot be made stop
  // it; every other failure stays with the object it belongs to, for its screen to show.
  Started start();
  // The window's first showing: the desk to the delegate, the library rescanned, the starter
  // sounds prepared, the agents looked up, the launch modes run, the engine client to the
  // delegate, and the backend client and the analytics over it, each on its own. Runs once; the
  // window calls it after its first frame.
  void contentShown();

  AppDelegate& delegate() { return delegate_; }
  const Launch& launch() const { return *launch_; }
  Desk* desk() const { return desk_; }
  StudioSetup* setup() const { return setup_.get(); }
  SoundLibrary* sounds() const { return sounds_.get(); }
  Library* library() const { return library_.get(); }
  const Route& firstRoute() const { return firstRoute_; }
  SignInState* session() const { return session_.get(); }
  AppRouter* router() const { return router_; }
  Agents* agents() const { return agents_.get(); }
  ProducerPanel* panel() const { return panel_; }
  QObject* producer() const { return producer_.get(); }
  QQuickWindow* window() const { return window_; }
  SingleStudio* single() const { return single_.get(); }
  // Runs `Seams::beforeWindow`, for the window seam to call just before the window is made.
  void beforeWindow(const std::function<void()>& meanwhile) const {
    if (seams_.beforeWindow) seams_.beforeWindow(meanwhile);
  }
  // The QML engine of the window, made on first use.
  QQmlApplicationEngine& engine();

 private:
  void built(Step step) const {
    if (seams_.building) seams_.building(step);
  }

  Seams seams_;
  AppDelegate delegate_;
  const Launch* launch_ = nullptr;
  std::unique_ptr<SingleStudio> single_;
  std::unique_ptr<QSettings> settings_;
  Desk* desk_ = nullptr;  // children of the app, like the router and the panel
  std::unique_ptr<StudioSetup> setup_;
  std::unique_ptr<SoundLibrary> sounds_;
  std::unique_ptr<Library> library_;
  Route firstRoute_ = Route::to(Route::Kind::home);
  std::unique_ptr<SignInState> session_;
  std::unique_ptr<UsageAnalytics> analytics_;
  AppRouter* router_ = nullptr;
  std::unique_ptr<Agents> agents_;
  ProducerPanel* panel_ = nullptr;
  std::unique_ptr<QObject> producer_;
  QQuickWindow* window_ = nullptr;
  bool shown_ = false;
  // Last but one: the window goes before the objects it shows.
  std::unique_ptr<QQmlApplicationEngine> engine_;
  // The window's QML as loaded ahead, held until the window is made from it; it goes before the
  // engine it loads in.
  std::unique_ptr<QObject> windowAhead_;
};

}  // namespace Corvane
