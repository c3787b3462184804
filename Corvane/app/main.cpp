// The Corvane studio: one window over the application's view models.
#include "BackendSocial.hpp"
#include "HeapPolicy.hpp"
#include "HomePage.hpp"
#include "PluginsAhead.hpp"
#include "Launch.hpp"
#include "Corvane/Backend/Environment.hpp"
#include "CorvaneApp.hpp"
#include "DriverAhead.hpp"
#include "DesktopPortal.hpp"
#include "Agents.hpp"
#include "ProducerData.hpp"
#include "ProducerViews.hpp"
#include "Startup.hpp"
#include "StartupMarks.hpp"
#include "Studio.hpp"

#include "ConsoleTransfers.hpp"
#include "Texts.hpp"
#include "Tandry/Client/TandryClient.hpp"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstring>
#include <stdlib.h>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ShowsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SidebarPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_PalettePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ExportPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_HomePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_EpisodeScreenPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MixPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_PackagePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_RecordPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_TimelinePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_PlanPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Plan_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NewEpisodePlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ProducerPlugin)

int main(int argc, char** argv) {
  Corvane::StartupMarks::mark("main");
  // Before any thread starts, so that every one shares the heaps it sets.
  Corvane::HeapPolicy::shareHeaps();
  // Loading while the application object is made, before the display driver's set-up loads its own.
  const Corvane::PluginsAhead plugins;
  // Answered before anything else starts, so that they work without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Corvane %s\n", CORVANE_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(Corvane::Texts::usage, stdout);
      return 0;
    }
  }
  // A home named by "--home" keeps the backend client's own files (its consent defaults, its debug
  // console's sessions) as it keeps the studio's folders: the client finds them by the XDG folders,
  // which are set before any thread reads the environment.
  {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto home = Corvane::Launch::parse(arguments).home) {
      const QDir folder(*home);
      ::setenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral(".config"))).constData(), 1);
      ::setenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral(".local/share"))).constData(), 1);
    }
  }
  // The platform theme, and with it the file dialogs, is chosen as the application object starts.
  Corvane::DesktopPortal::chooseFileDialogs();
  // The scene graph's atlas of small images is by default as wide and as high as the window's
  // next powers of two (2048 by 1024 pixels, 8 MiB, for a 1512 by 982 window), and drawn in
  // software it is held whole from the first image. An image that does not fit in a smaller one
  // is drawn from a texture of its own size.
  if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
    qputenv("QSG_ATLAS_WIDTH", "512");
    qputenv("QSG_ATLAS_HEIGHT", "512");
  }
  // Qt Quick learns whether its scene graph may draw on a thread of its own from a throwaway
  // OpenGL context it makes on the main thread as the window is made, unless this is set. The
  // display driver's set-up asks the driver instead; where it cannot answer yes, the setting goes
  // before the window is made and Qt checks as ever. Set here, before any thread runs.
  const bool driverChecked = !qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK");
  if (driverChecked) qputenv("QT_OPENGL_NO_SANITY_CHECK", "1");
  QGuiApplication app(argc, argv);
  Corvane::StartupMarks::mark("application");
  Corvane::DriverAhead driver;
  QGuiApplication::setApplicationName(QStringLiteral("Corvane"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("app.corvane.Corvane"));
  // Closing the window is a request to terminate that the delegate answers.
  QGuiApplication::setQuitOnLastWindowClosed(false);

  auto seams = Corvane::CorvaneApp::Seams::live();
  // The Producer's one model, keeping its threads in the Producer folder beside the agents'.
  seams.producer = [](const Corvane::CorvaneApp::ProducerParts& parts) -> std::unique_ptr<QObject> {
    auto producer = std::make_unique<Corvane::ProducerData>(parts.agents, parts.desk, parts.router, parts.library,
                                                            parts.agents->folder(), parts.panel);
    // The panel's views and the sidebar's status card show this one.
    Corvane::ProducerViews::install(producer.get());
    return producer;
  };
  // The social calls of settings, publish and the posting plan go to the backend client, read when
  // the first is made.
  static Corvane::BackendSocial social([] { return Corvane::Backend::td(); });
  Corvane::SocialService::use(&social);
  // The home page's posts going out come from the same client, asked only while signed in.
  Corvane::HomePage::usePosts(Corvane::HomePosts::backend([] { return Corvane::Backend::td(); }));
  // The Producer's own HTTP traffic shows in the debug console beside the SDK's.
  Producer::TransferCapture::install(
      std::make_shared<Corvane::ConsoleTransfers>([] { return Corvane::Backend::td()->debug(); }));
  seams.scripted = [](Corvane::CorvaneApp& app) {
    QCoro::connect(Corvane::Startup::run(app), &app, [] {});
  };
  // The display driver's set-up starts once the threads that start-up makes before the window
  // (the fonts', the engine's loader, the desktop appearance's reading) are made.
  seams.windowAhead = [&driver](Corvane::CorvaneApp& app) {
    auto ahead = Corvane::Studio::loadAhead(app.engine(), app.launch());
    driver.start();
    return ahead;
  };
  seams.building = [](Corvane::CorvaneApp::Step step) {
    Corvane::StartupMarks::mark(QMetaEnum::fromType<Corvane::CorvaneApp::Step>().valueToKey(int(step)));
    // The window's types loading ahead wait for the main thread at each module's plugin.
    Corvane::Studio::serveLoadingAhead();
  };
  // The window's types, loading ahead, go on and its view is made while the main thread waits
  // for the driver.
  if (driverChecked)
    seams.beforeWindow = [&driver](const std::function<void()>& meanwhile) {
      if (!driver.drawsOnRenderThread(meanwhile)) qunsetenv("QT_OPENGL_NO_SANITY_CHECK");
    };
  Corvane::CorvaneApp studio(std::move(seams));
  switch (studio.start()) {
    case Corvane::CorvaneApp::Started::running:
      studio.delegate().quitOnSignals();
      QObject::connect(studio.window(), &QQuickWindow::frameSwapped, &studio, &Corvane::HeapPolicy::holdThresholds,
                       Qt::SingleShotConnection);
      return QGuiApplication::exec();
    case Corvane::CorvaneApp::Started::anotherStudio:
      return 0;
    case Corvane::CorvaneApp::Started::noWindow:
      return 1;
  }
  return 1;
}
