/*
 * Sends an alert either as a line on standard output or as an X bell.
 */
#include "Beep.hpp"

#include "Launch.hpp"
#include "NavigationTexts.hpp"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>

namespace Corvane {

void Beep::alert() { alert(Launch::current().drive); }

void Beep::alert(bool drive) {
  if (drive) {
    std::printf("%s\n", NavigationTexts::driveBeeped);
    // Standard output to a pipe is buffered; the flush delivers the line at once.
    std::fflush(stdout);
    return;
  }
  auto* app = qGuiApp;
  if (!app) return;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  xcb_bell(connection, 0);
  // xcb queues requests until flushed.
  xcb_flush(connection);
}

}  // namespace Corvane
