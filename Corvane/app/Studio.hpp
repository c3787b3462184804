#pragma once

#include "Launch.hpp"

#include <QPointer>
#include <QQuickWindow>
#include <QVariantMap>
#include <functional>
#include <memory>

class QQmlApplicationEngine;

namespace Corvane {

// Starting the studio: the design fonts, the appearance, and the one window "studio" loaded
// into the given engine. Gives the window, or none when it could not be made.
struct Studio {
  // Begins loading the window's QML types on the engine's loader thread; `start` then takes what
  // it loaded while the answer lives.
  // The desktop's light or dark preference is read meanwhile, unless the launch names one.
  static std::unique_ptr<QObject> loadAhead(QQmlApplicationEngine& engine, const Launch& launch);
  // Answers what the engine's loader thread, loading ahead, waits for of the main thread: each
  // plugin a QML module it imports brings is set up for the engine on the thread the engine
  // lives on. For the main thread to call while it waits, as its event loop is not running yet.
  static void serveLoadingAhead();
  // `objects` are further initial properties of the window's view (its "library" and "agents");
  // `beforeLoad` runs just before the window is made, once everything else is ready, and calls
  // `meanwhile` while it waits: that answers the loader thread and makes the view once its types
  // are loaded.
  static QQuickWindow* start(QQmlApplicationEngine& engine, const Launch& launch, const QVariantMap& objects = {},
                             const std::function<void(const std::function<void()>& meanwhile)>& beforeLoad = {});
  // Prints "corvane-first-frame monotonic_ns=N main_cpu_ns=N process_cpu_ns=N swapped_ns=N" when
  // the main thread hears that the window has drawn its first frame: the wall clock and the
  // processor time spent so far, and the wall clock when the render thread swapped it.
  static void reportFirstFrame(QQuickWindow* window);
};

}  // namespace Corvane
