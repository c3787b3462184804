// The Corvane studio: one window over the application's view models.
#include "Drive.hpp"
#include "DriveDesk.hpp"
#include "Launch.hpp"
#include "Studio.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Corvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.corvane.mac"));
    Corvane::Launch::setCurrent(Corvane::Launch::parse(QGuiApplication::arguments().mid(1)));

    // The driver is the first thing a driven launch sets up. Until the episode screens exist the
    // desk it reads holds no episode, timeline or bring handler.
    static Corvane::DriveDesk desk;
    if (Corvane::Launch::current().drive)
        Corvane::Drive::start(&desk);

    QQmlApplicationEngine engine;
    QQuickWindow* window = Corvane::Studio::start(engine, Corvane::Launch::current());
    if (!window)
        return 1;
    if (qEnvironmentVariableIsSet("CORVANE_FIRST_FRAME_REPORT"))
        Corvane::Studio::reportFirstFrame(window);
    return QGuiApplication::exec();
}
