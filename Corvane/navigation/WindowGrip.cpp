/*
 * Starts the window system's move or resize after asking held() whether the primary button is
 * still down. The null check in move() and resize() must come first, because held() uses the
 * window unchecked.
 */
#include "WindowGrip.hpp"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Corvane {

bool WindowGrip::held(const QWindow* window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  // Without an X11 connection the window system decides.
  if (!connection) return true;
  xcb_query_pointer_reply_t* reply =
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, xcb_window_t(window->winId())), nullptr);
  // A failed query counts as released, so nothing begins.
  if (!reply) return false;
  const bool down = (reply->mask & XCB_BUTTON_MASK_1) != 0;
  std::free(reply);
  return down;
}

bool WindowGrip::move(QWindow* window) { return window && held(window) && window->startSystemMove(); }

bool WindowGrip::resize(QWindow* window, int edges) {
  return window && held(window) && window->startSystemResize(Qt::Edges(edges));
}

}  // namespace Corvane
