// The display's OpenGL driver is set up before any window asks for it, and a window made after
// draws as ever.
#include "DriverAhead.hpp"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <link.h>
#include <algorithm>
#include <string_view>

namespace {

// Whether the process has loaded Mesa's driver: …/dri/<name>_dri.so (Debian 12's Mesa 22), or
// libgallium-<version>.so, which Mesa's GLX library loads itself from Mesa 24.2 (Debian 13's 25).
bool driverLoaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        name.remove_prefix(std::min(name.size(), name.rfind('/') + 1));
        if (name.ends_with("_dri.so") || name.starts_with("libgallium-")) *static_cast<bool*>(data) = true;
        return 0;
      },
      &found);
  return found;
}

TEST(DriverAhead, SetsUpTheDisplaysDriverBeforeAnyWindow) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  ASSERT_EQ(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);
  ASSERT_FALSE(driverLoaded()) << "no window has been made yet";

  {
    Corvane::DriverAhead ahead;
    EXPECT_FALSE(driverLoaded()) << "the set-up began before it was started";
    ahead.start();
  }  // done once it is gone
  EXPECT_TRUE(driverLoaded());

  // A window made after it draws as ever.
  QQuickWindow window;
  window.resize(200, 100);
  window.show();
  bool swapped = false;
  QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&swapped] { swapped = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return swapped; }, 60000));
}

// The driver's answer is the one Qt's own check gives, which makes a context of its own to ask.
TEST(DriverAhead, AnswersAsQtsOwnCheckWhetherTheSceneGraphDrawsOnItsThread) {
  ASSERT_FALSE(qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK")) << "Qt would skip its own check";
  Corvane::DriverAhead ahead;
  const bool answer = ahead.drawsOnRenderThread();
  EXPECT_EQ(answer, QOpenGLContext::supportsThreadedOpenGL());
  // These tests draw with Mesa's software driver, a Mesa far past 17.
  EXPECT_TRUE(answer);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
