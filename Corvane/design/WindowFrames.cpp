#include "WindowFrames.hpp"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace Corvane {

namespace {

// Kept on the window, so that every item of it, made before or after its first frame, reads one
// answer.
constexpr const char* shownKey = "corvaneFirstFrameShown";

}  // namespace

WindowFrames::WindowFrames(QObject* attachee) : QObject(attachee) {
  auto* item = qobject_cast<QQuickItem*>(attachee);
  if (!item) {
    firstShown_ = true;
    return;
  }
  connect(item, &QQuickItem::windowChanged, this, &WindowFrames::follow);
  follow(item->window());
}

bool WindowFrames::shownIn(const QQuickWindow* window) { return window && window->property(shownKey).toBool(); }

void WindowFrames::follow(QQuickWindow* window) {
  disconnect(swapped_);
  if (firstShown_ || !window) return;
  if (shownIn(window)) {
    setShown();
    return;
  }
  // Swapped on the render thread; heard here, on this object's thread.
  swapped_ = connect(
      window, &QQuickWindow::frameSwapped, this,
      [this, window = QPointer<QQuickWindow>(window)] {
        if (window) window->setProperty(shownKey, true);
        setShown();
      },
      Qt::QueuedConnection);
}

void WindowFrames::setShown() {
  disconnect(swapped_);
  if (firstShown_) return;
  firstShown_ = true;
  Q_EMIT firstShownChanged();
}

}  // namespace Corvane
