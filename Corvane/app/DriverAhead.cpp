#include "DriverAhead.hpp"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace Corvane {

DriverAhead::DriverAhead() {
  if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) return;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return;
  // Qt opens the display for threads (XInitThreads), so a second thread may make requests on it.
  setUp_ = std::thread([display] {
    int count = 0;
    if (GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), nullptr, &count)) XFree(configs);
  });
}

DriverAhead::~DriverAhead() {
  if (setUp_.joinable()) setUp_.join();
}

}  // namespace Corvane
