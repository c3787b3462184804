#include "Studio.hpp"

#include "DesignFonts.hpp"
#include "DesktopAppearance.hpp"
#include "FirstExposes.hpp"
#include "Icons.hpp"
#include "Navigation.hpp"
#include "StartupMarks.hpp"
#include "Theme.hpp"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <memory>
#include <ctime>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// The launch's appearance holds; without one the studio follows the desktop's preference, also as
// it changes, and is dark where the desktop states none.
void followAppearance(const Launch& launch, QObject& owner) {
  if (launch.appearance) {
    Theme::shared()->setDark(*launch.appearance == u"dark"_s);
    return;
  }
  const auto apply = [](DesktopAppearance::Scheme scheme) {
    Theme::shared()->setDark(scheme != DesktopAppearance::Scheme::light);
  };
  auto* desktop = new DesktopAppearance(&owner);
  apply(desktop->scheme());
  QObject::connect(desktop, &DesktopAppearance::schemeChanged, desktop, apply);
}

const QUrl& windowUrl() {
  static const QUrl url(u"qrc:/Corvane/App/qml/StudioWindow.qml"_s);
  return url;
}

// The program's own QML modules live in its resources, under :/Corvane/.
void importOwnModules(QQmlApplicationEngine& engine) {
  if (!engine.importPathList().contains(u"qrc:/"_s)) engine.addImportPath(u"qrc:/"_s);
}

}  // namespace

std::unique_ptr<QObject> Studio::loadAhead(QQmlApplicationEngine& engine) {
  importOwnModules(engine);
  StartupMarks::mark("ahead");
  return std::make_unique<QQmlComponent>(&engine, windowUrl(), QQmlComponent::Asynchronous);
}

void Studio::serveLoadingAhead() {
  // The loader thread posts its request to the main thread as an event of this type and waits.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
}

QQuickWindow* Studio::start(QQmlApplicationEngine& engine, const Launch& launch, const QVariantMap& objects,
                            const std::function<void()>& beforeLoad) {
  (void)DesignFonts::registered();
  followAppearance(launch, engine);
  Icons::install(&engine);
  Navigation::start(launch);
  importOwnModules(engine);
  const QSize size = launch.windowSize();
  QVariantMap properties = objects;
  // The application's objects stay start-up's: QML reads them and never deletes them.
  for (const QVariant& object : objects)
    if (QObject* held = object.value<QObject*>()) QQmlEngine::setObjectOwnership(held, QQmlEngine::CppOwnership);
  properties.insert(u"width"_s, size.width());
  properties.insert(u"height"_s, size.height());
  engine.setInitialProperties(properties);
  if (beforeLoad) beforeLoad();
  // Texts are drawn as the desktop draws them: each size's glyphs rasterised by the font engine
  // and hinted as fontconfig says, rather than from distance fields made of every glyph on the
  // render thread and shaded pixel by pixel. The studio shows no text scaled or turned for long.
  // Drawn in software, the window's first frame came 3 to 7 % sooner, the driver compiling one
  // triangle set-up function fewer for it.
  QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
  StartupMarks::mark("load");
  engine.load(windowUrl());
  StartupMarks::mark("loaded");
  if (engine.rootObjects().isEmpty()) return nullptr;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  if (!window) return nullptr;
  // Mapped as it loaded, it is exposed once the event loop runs.
  FirstExposes::watch(window);
  // The menu commands' keys work anywhere in the window.
  Navigation::shared()->commands()->attach(window);
  window->requestActivate();
  return window;
}

void Studio::reportFirstFrame(QQuickWindow* window) {
  // Frames are swapped on the render thread and reported here in order; only the first counts.
  auto reported = std::make_shared<bool>(false);
  // When the render thread swapped the first frame, which the main thread hears of only once it
  // is free: the frame is on the screen from then.
  auto swapped = std::make_shared<std::atomic<long long>>(0);
  // The render thread's first steps, marked where they happen.
  QObject::connect(window, &QQuickWindow::sceneGraphInitialized, window, [] { StartupMarks::mark("scenegraph"); },
                   Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::afterRendering, window, [] { StartupMarks::mark("rendered"); },
                   static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
  const auto nanoseconds = [](clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
  };
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [swapped, nanoseconds] {
        swapped->store(nanoseconds(CLOCK_MONOTONIC));
        StartupMarks::mark("swapped");
      },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [reported, swapped, nanoseconds] {
    if (*reported) return;
    *reported = true;
    StartupMarks::mark("frame");
    // Beside the wall clock, the main thread's own processor time (this runs on it), which a
    // loaded machine distorts far less.
    std::printf("corvane-first-frame monotonic_ns=%lld main_cpu_ns=%lld process_cpu_ns=%lld swapped_ns=%lld\n",
                nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_THREAD_CPUTIME_ID),
                nanoseconds(CLOCK_PROCESS_CPUTIME_ID), swapped->load());
    std::fflush(stdout);
  });
}

}  // namespace Corvane
