// The Corvane studio: one window over the application's view models.
#include "Drive.hpp"
#include "DriveDesk.hpp"
#include "Launch.hpp"
#include "Navigation.hpp"
#include "Studio.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_NavigationPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Corvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.corvane.mac"));
    const Corvane::Launch& launch = Corvane::Launch::current();
    for (const QString& ignored : launch.ignored)
        qWarning("%s", qPrintable(ignored));

    // The driver is the first thing a driven launch sets up. Until the episode screens exist the
    // desk it reads holds no episode, timeline or bring handler.
    Corvane::Desk* desk = Corvane::Navigation::start(launch)->desk();
    if (launch.drive)
        Corvane::Drive::start(desk);

    QQmlApplicationEngine engine;
    QQuickWindow* window = Corvane::Studio::start(engine, launch);
    if (!window)
        return 1;
    if (qEnvironmentVariableIsSet("CORVANE_FIRST_FRAME_REPORT"))
        Corvane::Studio::reportFirstFrame(window);
    return QGuiApplication::exec();
}
