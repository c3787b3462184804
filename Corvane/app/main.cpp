// The Corvane studio: one window over the application's view models.
#include "Agents.hpp"
#include "AppDelegate.hpp"
#include "Drive.hpp"
#include "FileLimit.hpp"
#include "Launch.hpp"
#include "Library.hpp"
#include "Navigation.hpp"
#include "OpenEpisode.hpp"
#include "SingleStudio.hpp"
#include "SoundLibrary.hpp"
#include "StandInProducer.hpp"
#include <QSettings>
#include "Studio.hpp"
#include "StudioSetup.hpp"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_ShowsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SidebarPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_PalettePlugin)

namespace {

// Each start-up task runs on its own; none waits for another.
void detach(QCoro::Task<> task, QObject* context) {
  QCoro::connect(std::move(task), context, [] {});
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Corvane"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("app.corvane.mac"));
  // Closing the window is a request to terminate that the delegate answers.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  Corvane::AppDelegate delegate;
  const Corvane::Launch& launch = Corvane::Launch::current();
  for (const QString& ignored : launch.ignored) qWarning("%s", qPrintable(ignored));

  // One studio per library: a second start raises the running window and acts on nothing else.
  auto single = Corvane::SingleStudio::claim(launch.episodes);
  if (!single) return 0;

  // The user settings (INI under the user's config folder) hold the kept sound check.
  QSettings defaults;
  Corvane::StudioSetup setup(launch.episodes, &defaults);
  Corvane::Navigation* navigation = Corvane::Navigation::start(launch, &setup);
  Corvane::Desk* desk = navigation->desk();
  Corvane::SoundLibrary sounds(launch.support);
  Corvane::Library library(launch.episodes, Corvane::Library::State::loading, &setup, &sounds);
  // A quit waits for every episode save; a last save that failed is tried once more, and what
  // still is not on the disk holds the quit with a sentence saying so.
  desk->setSaves([desk = QPointer<Corvane::Desk>(desk)]() -> QCoro::Task<> {
    const QStringList unsaved = co_await Corvane::OpenEpisode::retryFailedSaves();
    if (desk && !unsaved.isEmpty()) desk->holdQuit(Corvane::OpenEpisode::unsavedText(unsaved));
  });
  auto agents = Corvane::Agents::live(QDir(launch.support).filePath(QStringLiteral("Producer")));
  Corvane::StandInProducer producer(navigation->producer(), desk, navigation->router(), &library, agents.get());
  Corvane::FileLimit::raise();

  QQmlApplicationEngine engine;
  QQuickWindow* window =
      Corvane::Studio::start(engine, launch,
                             {{QStringLiteral("library"), QVariant::fromValue<QObject*>(&library)},
                              {QStringLiteral("agents"), QVariant::fromValue<QObject*>(agents.get())},
                              {QStringLiteral("producer"), QVariant::fromValue<QObject*>(&producer)}});
  if (!window) return 1;
  QObject::connect(single.get(), &Corvane::SingleStudio::raiseAsked, window, [window] {
    window->show();
    window->raise();
    window->requestActivate();
  });
  delegate.watch(window);
  // The window's start-up work, once it has drawn: the desk to the delegate, the library, the
  // starter sounds, the agents, the launch modes (the driver), the engine client to the delegate.
  QObject::connect(
      window, &QQuickWindow::frameSwapped, &delegate,
      [&] {
        agents->setHostedReady(true);
        delegate.desk = desk;
        detach(library.refresh(), &library);
        detach(sounds.prepare(), &sounds);
        detach(agents->look(), agents.get());
        if (launch.drive) Corvane::Drive::start(desk);
        delegate.ostrel = agents->ostrel();
      },
      Qt::SingleShotConnection);
  if (qEnvironmentVariableIsSet("CORVANE_FIRST_FRAME_REPORT")) Corvane::Studio::reportFirstFrame(window);
  return QGuiApplication::exec();
}
