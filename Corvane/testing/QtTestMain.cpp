// Test entry for view models and design values: a Qt application object on the offscreen
// platform, so fonts, colours and QObjects work without a window. Each test process keeps its
// settings and data (speech models among them) in folders of its own: tests run side by side, and
// none reads or writes the user's.
// Under a display (the window tests) a QML fault printed fails the test.
#include "QmlFaults.hpp"
#include "TestRun.hpp"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  // Named outright too: with QStandardPaths' test mode on, settings would go to ~/.qttest.
  for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, config.path());
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) CorvaneTesting::failOnQmlFaults();
  return CorvaneTesting::runAllTests();
}
