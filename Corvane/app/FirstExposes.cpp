#include "FirstExposes.hpp"

#include <QEvent>
#include <QQuickWindow>

namespace Corvane {

void FirstExposes::watch(QQuickWindow* window) {
  if (window) new FirstExposes(window);
}

FirstExposes::FirstExposes(QQuickWindow* window) : QObject(window), window_(window) {
  window->installEventFilter(this);
  // Swapped on the render thread, heard here: from then on every expose draws as Qt Quick has it.
  connect(
      window, &QQuickWindow::frameSwapped, this,
      [this] {
        window_->removeEventFilter(this);
        deleteLater();
      },
      static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

bool FirstExposes::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::Expose) return false;
  const bool exposed = window_->isExposed();
  if (exposed && exposed_) {
    window_->update();
    return true;
  }
  exposed_ = exposed;
  return false;
}

}  // namespace Corvane
