#pragma once

#include "Launch.hpp"

#include <QPointer>
#include <QQuickWindow>

class QQmlApplicationEngine;

namespace Corvane {

// Starting the studio: the design fonts, the appearance, and the one window "studio" loaded
// into the given engine. Gives the window, or none when it could not be made.
struct Studio {
    static QQuickWindow* start(QQmlApplicationEngine& engine, const Launch& launch);
    // Prints "corvane-first-frame monotonic_ns=N" when the window has drawn its first frame.
    static void reportFirstFrame(QQuickWindow* window);
};

} // namespace Corvane
