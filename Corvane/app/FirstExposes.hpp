#pragma once

#include <QObject>

class QQuickWindow;

namespace Corvane {

// Until a window has shown its first frame, an expose of it while it is already exposed asks for
// a frame rather than drawing one while the main thread waits.
//
// X reports a new window exposed at its map and again as the server exposes it. Qt Quick draws a
// whole frame for each expose with the main thread waiting until it is on the screen, so the
// main thread heard of the window's first frame, and went on with what follows it, only once a
// second frame of the same scene had been drawn. The frame asked for in its place still draws
// again what the second expose asks for, without holding the main thread.
class FirstExposes : public QObject {
 public:
  // Watches `window` until its first frame is shown; owned by the window.
  static void watch(QQuickWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit FirstExposes(QQuickWindow* window);
  QQuickWindow* window_;
  bool exposed_ = false;
};

}  // namespace Corvane
