#include "DriverAhead.hpp"

#include "StartupMarks.hpp"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>

namespace Corvane {

namespace {

// Qt Quick's own check: a Mesa driver before 17 and the Chromium renderer draw on the main
// thread. GLX_MESA_query_renderer answers for the display's renderer without a context; another
// driver does not say.
bool mesaDrawsOnThreads(Display* display) {
  const int screen = DefaultScreen(display);
  const char* extensions = glXQueryExtensionsString(display, screen);
  if (!extensions || !std::strstr(extensions, "GLX_MESA_query_renderer")) return false;
  const auto integer = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
  const auto string = reinterpret_cast<PFNGLXQUERYRENDERERSTRINGMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererStringMESA")));
  if (!integer || !string) return false;
  unsigned version[3] = {};
  if (!integer(display, screen, 0, GLX_RENDERER_VERSION_MESA, version)) return false;
  const char* renderer = string(display, screen, 0, GLX_RENDERER_DEVICE_ID_MESA);
  return renderer && version[0] >= 17 && !std::strstr(renderer, "Chromium");
}

// One context made current on a small off-screen surface and dropped: what the driver sets up
// once, for its first context, is then done.
void firstContext(Display* display) {
  static const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
  if (!configs) return;
  if (count < 1) {
    XFree(configs);
    return;
  }
  static const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
  const GLXPbuffer surface = glXCreatePbuffer(display, configs[0], size);
  const GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
  XFree(configs);
  if (context && surface && glXMakeContextCurrent(display, surface, surface, context))
    glXMakeContextCurrent(display, None, None, nullptr);
  if (context) glXDestroyContext(display, context);
  if (surface) glXDestroyPbuffer(display, surface);
}

}  // namespace

DriverAhead::DriverAhead() : answered_(answer_.get_future().share()) {}

void DriverAhead::start() {
  if (started_) return;
  started_ = true;
  Display* display = nullptr;
  if (QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    display = x11 ? x11->display() : nullptr;
  }
  if (!display) {
    answer_.set_value(false);
    return;
  }
  // Qt opens the display for threads (XInitThreads), so a second thread may make requests on it.
  setUp_ = std::thread([this, display] {
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), nullptr, &count);
    const bool glx = configs != nullptr;
    if (glx) XFree(configs);
    answer_.set_value(glx && mesaDrawsOnThreads(display));
    StartupMarks::mark("driverAnswered");
    if (glx) firstContext(display);
    StartupMarks::mark("driverContext");
  });
}

DriverAhead::~DriverAhead() {
  if (setUp_.joinable()) setUp_.join();
}

bool DriverAhead::drawsOnRenderThread(const std::function<void()>& meanwhile) {
  start();
  if (meanwhile)
    while (answered_.wait_for(std::chrono::microseconds(200)) != std::future_status::ready) meanwhile();
  return answered_.get();
}

}  // namespace Corvane
