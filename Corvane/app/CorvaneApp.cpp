#include "CorvaneApp.hpp"

#include "Agents.hpp"
#include "AppRouter.hpp"
#include "ClientAnalytics.hpp"
#include "ClientAuth.hpp"
#include "Connection.hpp"
#include "DataFolder.hpp"
#include "Corvane/Backend/Environment.hpp"
#include "DesignFonts.hpp"
#include "Desk.hpp"
#include "Drive.hpp"
#include "Events.hpp"
#include "FileLimit.hpp"
#include "HostedService.hpp"
#include "Library.hpp"
#include "LibraryFolder.hpp"
#include "Navigation.hpp"
#include "OpenEpisode.hpp"
#include "ProducerPanel.hpp"
#include "SingleStudio.hpp"
#include "SoundLibrary.hpp"
#include "SpeechModels.hpp"
#include "SpeechModelsData.hpp"
#include "Session.hpp"
#include "Studio.hpp"
#include "StudioSettings.hpp"
#include "StudioSetup.hpp"
#include "TypeScale.hpp"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// Each start-up task runs on its own; none waits for another.
void detach(QCoro::Task<> task, QObject* context) {
  QCoro::connect(std::move(task), context, [] {});
}

// The sign-in service of the session start-up made, for the window's account screens.
AuthService* signInService(const CorvaneApp& app) {
  auto* session = qobject_cast<Session*>(app.session());
  return session ? session->auth() : nullptr;
}

}  // namespace

CorvaneApp::CorvaneApp(Seams seams, QObject* parent) : QObject(parent), seams_(std::move(seams)) {}

CorvaneApp::~CorvaneApp() {
  // The gate reads this run's session, and the events go to this run's analytics: both go with it.
  Events::sendOnlyWhile(nullptr);
  if (analytics_) Events::setAnalytics(nullptr);
  // The window goes first, and with it what its views let go of as they went (the delegates of a
  // model, deleted later, that is once control is back here), while what they show is still here.
  windowAhead_.reset();
  engine_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQmlApplicationEngine& CorvaneApp::engine() {
  if (!engine_) engine_ = std::make_unique<QQmlApplicationEngine>();
  return *engine_;
}

CorvaneApp::Started CorvaneApp::start() {
  // The delegate is a member: it is there, with no desk and no engine client, from the first.
  built(Step::delegate);
  launch_ = &seams_.launch();
  for (const QString& ignored : launch_->ignored) qWarning("%s", qPrintable(ignored));
  // With --home the user settings lie under it too, like every other folder of the run.
  if (launch_->home)
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir(*launch_->home).filePath(u".config"_s));
  built(Step::launch);
  // Two studios never write one library: a second start raises the first and makes nothing.
  single_ = seams_.claim(launch_->episodes);
  built(Step::claim);
  if (!single_) return Started::anotherStudio;
  if (seams_.fontsAhead) seams_.fontsAhead();
  if (seams_.windowAhead) windowAhead_ = seams_.windowAhead(*this);
  // Before any setting is read: the one settings file, private, with what older studios kept
  // elsewhere brought into it.
  if (!StudioSettings::prepare())
    qWarning("the settings file %s cannot be written", qPrintable(StudioSettings().fileName()));
  // Before any data is read: the one data folder, with what older studios kept beside it moved in.
  if (!DataFolder::bringIn(DataFolder::older(launch_->support), launch_->support))
    qWarning("some of %s could not be moved into %s: it stays where it is",
             qPrintable(DataFolder::older(launch_->support)), qPrintable(launch_->support));
  // What older studios cached under the other spelling is dropped: it can be made again.
  if (!DataFolder::drop(DataFolder::older(launch_->caches), launch_->caches))
    qWarning("the older cache %s could not be removed", qPrintable(DataFolder::older(launch_->caches)));
  // The Whisper models' downloads the settings' card runs, for the transcription's offer of one.
  SpeechModels::useDownloads(SpeechModelsData::downloads());

  desk_ = new Desk(this);
  // A quit waits for every episode save; a last save that failed is tried once more, and what
  // still is not on the disk holds the quit with a sentence saying so.
  desk_->setSaves([desk = QPointer<Desk>(desk_)]() -> QCoro::Task<> {
    const QStringList unsaved = co_await OpenEpisode::retryFailedSaves();
    if (desk && !unsaved.isEmpty()) desk->holdQuit(OpenEpisode::unsavedText(unsaved));
  });
  built(Step::desk);
  settings_ = seams_.settings();
  // The library folder the person chose, remembered in the settings, else Music's Corvane folder.
  setup_ = std::make_unique<StudioSetup>(LibraryFolder::chosen(settings_.get(), launch_->episodes), settings_.get());
  built(Step::showStore);
  sounds_ = std::make_unique<SoundLibrary>(launch_->support);
  built(Step::soundLibrary);
  library_ = std::make_unique<Library>(setup_->folder(), Library::State::loading, setup_.get(), sounds_.get());
  built(Step::library);
  firstRoute_ = launch_->firstRoute();
  built(Step::firstRoute);
  // Before the session: its making waits on what the display driver's set-up on its own thread
  // holds (the C library's loader, the shared heaps), which the fonts' making on this thread
  // hardly needs, so it takes the time that waiting took.
  seams_.fonts();
  built(Step::fonts);
  session_ = seams_.session(settings_.get());
  // Product analytics go out only while someone is signed in.
  Events::sendOnlyWhile([session = QPointer<SignInState>(session_.get())] { return session && session->isSignedIn(); });
  built(Step::session);
  router_ = new AppRouter(firstRoute_, session_.get(), setup_.get(), this);
  built(Step::router);
  // The driver reads where the window is from the router.
  desk_->setPlace([router = QPointer<AppRouter>(router_)] { return router ? placeWords(router->place()) : QString(); });

  const QString producerFolder = QDir(launch_->support).filePath(u"Producer"_s);
  agents_ = seams_.agents(producerFolder);
  // The hosted brain can run while someone is signed in.
  agents_->follow(session_.get());
  built(Step::agents);
  // The panel reads its open state from "producer.open": open unless it holds false.
  panel_ = new ProducerPanel(this);
  producer_ = seams_.producer({panel_, desk_, router_, library_.get(), agents_.get()});
  built(Step::producer);

  seams_.fileLimit();
  built(Step::fileLimit);

  window_ = seams_.window(*this);
  windowAhead_.reset();
  built(Step::window);
  if (!window_) return Started::noWindow;
  delegate_.watch(window_);
  connect(single_.get(), &SingleStudio::raiseAsked, window_, [window = window_] {
    window->show();
    window->raise();
    window->requestActivate();
  });
  connect(window_, &QQuickWindow::frameSwapped, this, &CorvaneApp::contentShown, Qt::SingleShotConnection);
  return Started::running;
}

void CorvaneApp::contentShown() {
  if (shown_ || !window_) return;
  shown_ = true;
  // Made as the window first shows (its network backend is read then, not before the first
  // frame), the connection has its first report long before a sign-in can fail and ask it
  // whether the computer is offline; the welcome's own look at it makes it sooner where asked.
  if (seams_.connection) seams_.connection();
  delegate_.desk = desk_;
  detach(library_->refresh(), library_.get());
  detach(sounds_->prepare(), sounds_.get());
  detach(agents_->look(), agents_.get());
  seams_.launchModes(*launch_, desk_);
  if (seams_.scripted) seams_.scripted(*this);
  delegate_.ostrel = agents_->ostrel();
  // Last, for the work above to begin first: the client's making reads its stored session.
  if (seams_.client) seams_.client(*this);
  if (seams_.analytics) {
    analytics_ = seams_.analytics();
    Events::setAnalytics(analytics_.get());
  }
}

CorvaneApp::Seams CorvaneApp::Seams::live() {
  Seams seams;
  seams.launch = []() -> const Launch& { return Launch::current(); };
  seams.claim = [](const QString& episodes) { return SingleStudio::claim(episodes); };
  seams.connection = [] { (void)Connection::shared(); };
  // The user settings: the studio's one file under the user's config folder.
  seams.settings = [] { return std::make_unique<StudioSettings>(); };
  // The session follows the backend client's sign-in state, and the window's account screens sign
  // in through the same service. A document whose service is a placeholder leaves local use as
  // the one way in. With local use kept the window opens on the studio whatever the sign-in
  // state, so the client, whose making reads its stored session from the keyring and begins its
  // debug console's session, is made once the window has shown; until then nobody reads signed in.
  seams.session = [](QSettings* settings) -> std::unique_ptr<SignInState> {
    auto* auth = Session::keptLocalUse(settings) ? new ClientAuth([] { return Backend::td(); })
                                                 : new ClientAuth(Backend::td());
    const bool hosted = HostedService::named(QString::fromStdString(Backend::environment().url.absoluteString()));
    auto session = std::make_unique<Session>(auth, settings, hosted);
    auth->setParent(session.get());
    return session;
  };
  seams.client = [](CorvaneApp& app) {
    if (auto* auth = qobject_cast<ClientAuth*>(signInService(app))) auth->begin();
  };
  // The events go to the client's analytics module, which sends nothing without consent.
  seams.analytics = [] { return std::make_unique<ClientAnalytics>(Backend::td()); };
  seams.agents = [](const QString& folder) { return Agents::live(folder); };
  seams.fontsAhead = [] { DesignFonts::registerAhead(); };
  seams.fonts = [] {
    (void)DesignFonts::registered();
    TypeScale::prepareFonts();
  };
  seams.windowAhead = [](CorvaneApp& app) { return Studio::loadAhead(app.engine(), app.launch()); };
  seams.fileLimit = [] { FileLimit::raise(); };
  seams.window = [](CorvaneApp& app) -> QQuickWindow* {
    Navigation::install(app.desk(), app.router(), app.panel());
    QQuickWindow* window = Studio::start(app.engine(), app.launch(),
                                         {{u"library"_s, QVariant::fromValue<QObject*>(app.library())},
                                          {u"agents"_s, QVariant::fromValue<QObject*>(app.agents())},
                                          {u"producer"_s, QVariant::fromValue<QObject*>(app.producer())},
                                          {u"auth"_s, QVariant::fromValue<QObject*>(signInService(app))}},
                                         [&app](const std::function<void()>& meanwhile) { app.beforeWindow(meanwhile); });
    if (window && qEnvironmentVariableIsSet("CORVANE_FIRST_FRAME_REPORT")) Studio::reportFirstFrame(window);
    return window;
  };
  seams.launchModes = [](const Launch& launch, Desk* desk) {
    if (launch.drive) Drive::start(desk);
  };
  return seams;
}

}  // namespace Corvane

#include "moc_CorvaneApp.cpp"
