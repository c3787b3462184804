/*
 * Gives each thread its own QObject and resumes coroutines through the event queue of a context
 * object, not inside the caller.
 */
#include "Producer/Resumer.hpp"

#include <QMetaObject>
#include <memory>

namespace Producer {

QObject* threadResumer() {
  thread_local std::unique_ptr<QObject> resumer = std::make_unique<QObject>();
  return resumer.get();
}

void resumeLater(QObject* context, std::coroutine_handle<> handle) {
  if (!context) return;
  QMetaObject::invokeMethod(
      context, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

}  // namespace Producer
