/*
 * Takes console events and other ops from callers and applies them to the disk store in the order
 * they were queued. An enqueue that finds no drain running spawns one, so a single drain works at
 * a time; it swaps out the whole queue as a batch and repeats until the queue is still empty after
 * a flush. Callers who wait for idle leave a waiter, which the drain runs as it ends.
 */
#include "Tandry/Console/ConsoleDiskQueue.hpp"

#include "Tandry/Runtime/AsyncStream.hpp"

#include <boost/asio/io_context.hpp>

#include <condition_variable>

namespace Tandry {

ConsoleDiskQueue::ConsoleDiskQueue(std::shared_ptr<ConsoleDiskStore> store, ConsoleSession session,
                                   Runtime::Executor executor)
    : store_(std::move(store)), session_(std::move(session)), executor_(std::move(executor)) {}

void ConsoleDiskQueue::receive(const ConsoleEvent& event) {
  if (event.kind == ConsoleEvent::Kind::message && event.entry)
    enqueue(ConsoleStoredRecord::of(*event.entry));
  else if (event.kind == ConsoleEvent::Kind::networkCompleted && event.record)
    enqueue(ConsoleStoredRecord::of(*event.record));
}

void ConsoleDiskQueue::enqueue(Op op) {
  bool wasDraining = false;
  {
    std::lock_guard guard(lock_);
    queue_.push_back(std::move(op));
    ++unapplied_;
    // Setting the flag under the same lock as the push means that of three ops queued in quick
    // succession, only the first spawns a drain.
    wasDraining = std::exchange(draining_, true);
  }
  if (wasDraining) return;
  auto self = shared_from_this();
  Runtime::spawn(executor_, [self]() -> Runtime::Task<void> { co_await self->drain(); });
}

void ConsoleDiskQueue::addWaiter(std::function<void()> waiter) {
  {
    std::lock_guard guard(lock_);
    if (draining_) {
      waiters_.push_back(std::move(waiter));
      return;
    }
  }
  // Already idle, so the waiter runs at once on the caller's thread, outside lock_.
  waiter();
}

Runtime::Task<void> ConsoleDiskQueue::flushed() {
  auto [stream, continuation] = Runtime::AsyncStream<bool>::make();
  addWaiter([continuation] { continuation.yield(true); });
  co_await stream.next();
}

// Returns 0 once idle, or the count of unapplied ops when the time runs out first.
std::size_t ConsoleDiskQueue::waitIdle(std::chrono::milliseconds most) {
  // On the thread that drains, waiting would only hold the drain up.
  if (auto* context = executor_.target<boost::asio::io_context::executor_type>();
      context && context->running_in_this_thread())
    return unapplied();
  struct Wait {
    std::mutex mutex;
    std::condition_variable idle;
    bool done = false;
  };
  // Shared with the waiter, which may still run after a timeout has ended this call.
  auto wait = std::make_shared<Wait>();
  addWaiter([wait] {
    std::lock_guard guard(wait->mutex);
    wait->done = true;
    wait->idle.notify_all();
  });
  std::unique_lock held(wait->mutex);
  if (wait->idle.wait_for(held, most, [&] { return wait->done; })) return 0;
  return unapplied();
}

std::size_t ConsoleDiskQueue::unapplied() const {
  std::lock_guard guard(lock_);
  return unapplied_;
}

Runtime::Task<void> ConsoleDiskQueue::drain() {
  for (;;) {
    std::vector<Op> batch;
    {
      std::lock_guard guard(lock_);
      batch.swap(queue_);
    }
    if (batch.empty()) {
      // Idle once what was appended is in its file too.
      co_await store_->flush();
      std::vector<std::function<void()>> waiters;
      {
        std::lock_guard guard(lock_);
        // Ops may have arrived during the flush. Checking the queue and clearing draining_ under
        // one lock means a later enqueue sees false and spawns a new drain, so no op is stranded.
        if (!queue_.empty()) continue;
        draining_ = false;
        waiters.swap(waiters_);
      }
      for (auto& waiter : waiters) waiter();
      co_return;
    }
    std::vector<ConsoleStoredRecord> pending;
    // Neighbouring records go to the store in one append. For record, record, Clear, record, that
    // is an append of two, the clear, then an append of one, so the order holds.
    auto writePending = [&]() -> Runtime::Task<void> {
      if (pending.empty()) co_return;
      auto records = std::move(pending);
      pending.clear();
      const std::size_t count = records.size();
      const UUID session = session_.id;
      co_await store_->append(std::move(records), session);
      // Taken only after the append has completed, so lock_ is not held across a suspension and
      // unapplied_ still counts records being written.
      std::lock_guard guard(lock_);
      unapplied_ -= count;
    };
    for (auto& op : batch) {
      if (auto* record = std::get_if<ConsoleStoredRecord>(&op)) {
        pending.push_back(std::move(*record));
        continue;
      }
      co_await writePending();
      co_await apply(op);
      std::lock_guard guard(lock_);
      --unapplied_;
    }
    co_await writePending();
  }
}

Runtime::Task<void> ConsoleDiskQueue::apply(Op& op) {
  if (auto* launch = std::get_if<Launch>(&op)) {
    auto session = session_;
    co_await store_->beginLaunch(std::move(session), launch->sweep);
  } else if (auto* blob = std::get_if<Blob>(&op)) {
    auto written = co_await store_->writeBlob(std::move(blob->key), std::move(blob->bytes));
    if (blob->spent) blob->spent(std::move(written));
  } else if (auto* owner = std::get_if<Owner>(&op)) {
    auto userId = std::move(owner->userId);
    // The wiped callback runs only if claim returned true, after the store is cleared and the
    // session registered again.
    const bool wipe = co_await store_->claim(std::move(userId));
    if (wipe) {
      co_await store_->clearAll();
      auto session = session_;
      co_await store_->registerSession(std::move(session));
      if (owner->wiped) owner->wiped();
    }
  } else if (std::holds_alternative<Clear>(op)) {
    co_await store_->clearAll();
    auto session = session_;
    co_await store_->registerSession(std::move(session));
  }
}

}  // namespace Tandry
