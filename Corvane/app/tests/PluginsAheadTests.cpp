// Qt's QML plugins loaded ahead, from before the application object as the studio's start does:
// the application's thread stays the main one, and the engine finds each plugin loaded.
#include "PluginsAhead.hpp"

#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Whether Qt said the application object was made on another thread than its main one.
std::atomic<bool> madeOffTheMainThread = false;
QtMessageHandler otherHandler = nullptr;

void watch(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("not created in the main() thread"))) madeOffTheMainThread = true;
  if (otherHandler) otherHandler(type, context, message);
}

QString folder() { return QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + u'/'; }

TEST(PluginsAhead, TheApplicationsThreadStaysTheMainOne) { EXPECT_FALSE(madeOffTheMainThread); }

TEST(PluginsAhead, EachIsLoadedUnderTheNameTheEngineLoadsItBy) {
  for (const char* const* file = Corvane::PluginsAhead::files; *file; ++file) {
    const QString path = folder() + QLatin1String(*file);
    SCOPED_TRACE(path.toStdString());
    ASSERT_TRUE(QFile::exists(path)) << "this Qt keeps the plugin under another name";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QPluginLoader(path).isLoaded(); }, 10000));
  }
}

TEST(PluginsAhead, TheirModulesImportAsEver) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport QtQuick.Window\nimport QtQuick.Shapes\nimport QtQuick.Layouts\n"
                    "RowLayout { Shape { ShapePath { PathLine { x: 4; y: 4 } } } }",
                    QUrl(QStringLiteral("file:///plugins-ahead.qml")));
  const std::unique_ptr<QObject> made(component.create());
  EXPECT_NE(made, nullptr) << component.errorString().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  otherHandler = qInstallMessageHandler(watch);
  // As the studio's start: before the application object.
  const Corvane::PluginsAhead plugins;
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
