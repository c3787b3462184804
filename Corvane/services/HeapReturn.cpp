#include "HeapReturn.hpp"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Corvane::HeapReturn {

void now() {
#ifdef __GLIBC__
  (void)malloc_trim(0);
#endif
}

void soon(std::chrono::milliseconds after) {
  static std::atomic<bool> waiting = false;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || waiting.exchange(true)) return;
  // Once the objects deleted later are gone (posted after their deletions, it runs after them),
  // and again once the render thread has let the nodes and textures they drew with go.
  QMetaObject::invokeMethod(
      application,
      [after] {
        QThreadPool::globalInstance()->start(&now);
        QTimer::singleShot(after, QCoreApplication::instance(), [] {
          waiting = false;
          QThreadPool::globalInstance()->start(&now);
        });
      },
      Qt::QueuedConnection);
}

}  // namespace Corvane::HeapReturn
