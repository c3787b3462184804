/*
 * Settles a save once and wakes its waiters: done_ and succeeded_ are set before the signal, so
 * resumed waiters read the final result.
 */
#include "PendingWrite.hpp"

#include <QCoroSignal>
#include <QPointer>

namespace Corvane {

void PendingWrite::finish(bool succeeded) {
  if (done_) return;
  done_ = true;
  succeeded_ = succeeded;
  Q_EMIT finished();
}

QCoro::Task<bool> PendingWrite::result() {
  if (!done_) co_await qCoro(this, &PendingWrite::finished);
  co_return succeeded_;
}

}  // namespace Corvane

#include "moc_PendingWrite.cpp"
