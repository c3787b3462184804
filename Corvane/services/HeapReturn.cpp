#include "HeapReturn.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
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
  // Set while the return at the next turn is posted: asks in the same turn share it.
  static std::atomic<bool> turnAsked = false;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  const bool first = !turnAsked.exchange(true);
  // Once the objects deleted later are gone (posted after their deletions, it runs after them),
  // and again once the render thread has let the nodes and textures they drew with go: `after`
  // from the last ask, not the first. Stages switched in quick succession (Edit, Mix, Edit and
  // Record within half a second) each ask while the one before waits; were the later return kept
  // to the first ask, what the page left last had held was freed after it and stayed resident
  // (40 to 60 MiB with an episode of 130 takes) until the next piece of work asked again.
  QMetaObject::invokeMethod(
      application,
      [after, first] {
        // The application's own: made again should another application follow this one.
        static QPointer<QTimer> later;
        if (!later) {
          later = new QTimer(QCoreApplication::instance());
          later->setSingleShot(true);
          QObject::connect(later, &QTimer::timeout, [] { QThreadPool::globalInstance()->start(&now); });
        }
        if (first) {
          turnAsked = false;
          QThreadPool::globalInstance()->start(&now);
        }
        // At least `after` from every ask, a shorter one asked later cutting none short.
        const std::chrono::milliseconds waiting(later->isActive() ? later->remainingTime() : 0);
        later->start(std::max(after, waiting));
      },
      Qt::QueuedConnection);
}

}  // namespace Corvane::HeapReturn
