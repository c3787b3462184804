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
#include <QQuickItem>
#include <QQuickWindow>
#include <atomic>
#include <future>
#include <cstdio>
#include <memory>
#include <ctime>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// The desktop's preference, read on a thread of its own while the studio starts (its reading
// connects to the session bus and asks the portal, or sets up GNOME's settings), once the window's
// loading is begun ahead.
std::future<DesktopAppearance::Scheme>& appearanceAhead() {
  static std::future<DesktopAppearance::Scheme> reading;
  return reading;
}

void applyScheme(DesktopAppearance::Scheme scheme) {
  Theme::shared()->setDark(scheme != DesktopAppearance::Scheme::light);
}

// The launch's appearance holds; without one the studio follows the desktop's preference, also as
// it changes, and is dark where the desktop states none. The preference read ahead, or else read
// now, is the first frame's. Gives whether the desktop's is to be followed.
bool applyFirstAppearance(const Launch& launch) {
  if (launch.appearance) {
    Theme::shared()->setDark(*launch.appearance == u"dark"_s);
    return false;
  }
  std::future<DesktopAppearance::Scheme>& ahead = appearanceAhead();
  applyScheme(ahead.valid() ? ahead.get() : DesktopAppearance::read());
  return true;
}

// The desktop's preference followed from the window's first frame on.
void followAppearance(QQuickWindow& window, QObject& owner) {
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &owner,
      [&owner] {
        // Made here, it reads the preference again: a change since the first reading shows now.
        auto* desktop = new DesktopAppearance(&owner);
        applyScheme(desktop->scheme());
        QObject::connect(desktop, &DesktopAppearance::schemeChanged, desktop, &applyScheme);
      },
      Qt::SingleShotConnection);
}

const QUrl& windowUrl() {
  static const QUrl url(u"qrc:/Corvane/App/qml/StudioWindow.qml"_s);
  return url;
}

const QUrl& viewUrl() {
  static const QUrl url(u"qrc:/Corvane/App/qml/StudioView.qml"_s);
  return url;
}

// The program's own QML modules live in its resources, under :/Corvane/.
void importOwnModules(QQmlApplicationEngine& engine) {
  if (!engine.importPathList().contains(u"qrc:/"_s)) engine.addImportPath(u"qrc:/"_s);
}

}  // namespace

std::unique_ptr<QObject> Studio::loadAhead(QQmlApplicationEngine& engine, const Launch& launch) {
  importOwnModules(engine);
  StartupMarks::mark("ahead");
  // The launch's appearance holds, and the desktop's is not asked.
  if (!launch.appearance) appearanceAhead() = std::async(std::launch::async, [] { return DesktopAppearance::read(); });
  // The view first: it is made first, and its types are most of the window's.
  auto view = std::make_unique<QQmlComponent>(&engine, viewUrl(), QQmlComponent::Asynchronous);
  new QQmlComponent(&engine, windowUrl(), QQmlComponent::Asynchronous, view.get());
  return view;
}

void Studio::serveLoadingAhead() {
  // The loader thread posts its request to the main thread as an event of this type and waits.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
}

QQuickWindow* Studio::start(QQmlApplicationEngine& engine, const Launch& launch, const QVariantMap& objects,
                            const std::function<void(const std::function<void()>& meanwhile)>& beforeLoad) {
  (void)DesignFonts::registered();
  const bool followed = applyFirstAppearance(launch);
  Icons::install(&engine);
  Navigation::start(launch);
  importOwnModules(engine);
  const QSize size = launch.windowSize();
  QVariantMap properties = objects;
  // The application's objects stay start-up's: QML reads them and never deletes them.
  for (const QVariant& object : objects)
    if (QObject* held = object.value<QObject*>()) QQmlEngine::setObjectOwnership(held, QQmlEngine::CppOwnership);
  // The view is made at the window's size, so that nothing in it is laid out twice.
  properties.insert(u"width"_s, size.width());
  properties.insert(u"height"_s, size.height());
  // Texts are drawn as the desktop draws them: each size's glyphs rasterised by the font engine
  // and hinted as fontconfig says, rather than from distance fields made of every glyph on the
  // render thread and shaded pixel by pixel. The studio shows no text scaled or turned for long.
  // Drawn in software, the window's first frame came 3 to 7 % sooner, the driver compiling one
  // triangle set-up function fewer for it.
  QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
  // The view needs no window to be made: it is made as soon as its types have loaded, while what
  // the window's making waits for (the display driver's answer) is still to come.
  QQmlComponent viewAhead(&engine, viewUrl(), QQmlComponent::Asynchronous);
  std::unique_ptr<QObject> view;
  const auto makeView = [&](QQmlComponent& component) {
    StartupMarks::mark("view");
    view.reset(component.createWithInitialProperties(properties));
    if (!view) qWarning("%s", qPrintable(component.errorString()));
    // The engine's until the window takes it.
    else view->setParent(&engine);
    StartupMarks::mark("viewMade");
  };
  // Once the view is made the loader is served no more until the event loop runs: what it answered
  // would reach the view inside an event's delivery, and what the view deleted later there would
  // wait for the end of the event loop.
  if (beforeLoad)
    beforeLoad([&] {
      if (view) return;
      serveLoadingAhead();
      if (viewAhead.isReady()) makeView(viewAhead);
    });
  if (!view) {
    // Still loading (made as the loader thread finishes it), or what went wrong is said.
    QQmlComponent component(&engine, viewUrl());
    makeView(component);
  }
  if (!view) return nullptr;
  QQmlEngine::setObjectOwnership(view.get(), QQmlEngine::CppOwnership);
  engine.setInitialProperties({{u"width"_s, size.width()},
                               {u"height"_s, size.height()},
                               {u"view"_s, QVariant::fromValue(view.get())}});
  StartupMarks::mark("load");
  engine.load(windowUrl());
  StartupMarks::mark("loaded");
  if (engine.rootObjects().isEmpty()) return nullptr;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
  if (!window) return nullptr;
  // The window holds its view from now on, as it holds what its QML declares: in its content item,
  // which the window deletes first as it goes, while the rest of it is still there.
  view.release()->setParent(static_cast<QObject*>(window->contentItem()));
  if (followed) followAppearance(*window, engine);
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
