#pragma once

// Screenshots of window tests: taken once the window has drawn after whatever changed, kept in
// $CORVANE_ARTIFACTS, and compared colour by colour.
#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>

namespace Corvane::WindowShot {

inline QString artifacts() {
  const QString dir =
      qEnvironmentVariable("CORVANE_ARTIFACTS", QDir::temp().filePath(QStringLiteral("corvane-artifacts")));
  QDir().mkpath(dir);
  return dir;
}

// Waits for the window to draw `frames` frames, then reads it back and keeps it as NAME.png.
inline QImage shot(QQuickWindow* window, const QString& name, int frames = 2) {
  int drawn = 0;
  const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&drawn] { ++drawn; });
  for (int wanted = 1; wanted <= frames; ++wanted) {
    window->requestUpdate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn >= wanted; }, 10'000)) << "no frame drawn";
  }
  QObject::disconnect(connection);
  QImage image = window->grabWindow();
  image.save(QDir(artifacts()).filePath(name + QStringLiteral(".png")));
  return image;
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace Corvane::WindowShot
