// The design gallery, a test program: every token, text style, tone and icon in one window.
// With --shots DIR it takes and checks its screenshots, prints what it found and ends; any
// warning printed meanwhile (QML, scene graph, shaders) counts as a problem.
#include "DesignFonts.hpp"
#include "GalleryImages.hpp"
#include "GalleryShots.hpp"
#include "Icons.hpp"
#include "Theme.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Corvane_DesignPlugin)

namespace {

QStringList warnings;
QtMessageHandler printed = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg || type == QtCriticalMsg) warnings << message;
  printed(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  // Multi-pass shader fills draw through OpenGL.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  printed = qInstallMessageHandler(keepWarnings);
  QGuiApplication app(argc, argv);
  const QStringList arguments = QGuiApplication::arguments();
  (void)Corvane::DesignFonts::registered();
  Corvane::Theme::shared()->setDark(!arguments.contains(QStringLiteral("--light")));
  QQmlApplicationEngine engine;
  Corvane::Icons::install(&engine);
  engine.addImageProvider(QStringLiteral("gallery"), new Corvane::GalleryImages);
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.load(QUrl(QStringLiteral("qrc:/Corvane/Gallery/Gallery.qml")));
  if (engine.rootObjects().isEmpty()) return 2;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  const qsizetype shots = arguments.indexOf(QStringLiteral("--shots"));
  if (shots < 0 || shots + 1 >= arguments.size()) return QGuiApplication::exec();
  QStringList problems = Corvane::GalleryShots::take(window, arguments[shots + 1]);
  for (const auto& warning : std::as_const(warnings)) problems << QStringLiteral("warned: ") + warning;
  for (const auto& problem : problems) std::printf("gallery: %s\n", qPrintable(problem));
  std::printf("gallery: screenshots in %s, %lld problems\n", qPrintable(arguments[shots + 1]),
              static_cast<long long>(problems.size()));
  return problems.isEmpty() ? 0 : 1;
}
