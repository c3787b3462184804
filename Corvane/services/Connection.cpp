#include "Connection.hpp"

#include "NetworkReachability.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <coroutine>

namespace Corvane {

// One suspended caller of `online()`: resumed with true when the network comes, false when its
// stop was requested.
class Connection::Waiter {
 public:
  // What is awaited: it only points at the waiter, so the copies the compiler may make of it
  // share one state.
  struct Wait {
    Waiter* waiter;
    bool await_ready() const noexcept { return waiter->result_.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { waiter->handle_ = handle; }
    bool await_resume() const noexcept { return waiter->result_.value_or(false); }
  };

  void finish(bool online) {
    result_ = online;
    if (handle_) std::exchange(handle_, {}).resume();
  }

 private:
  std::optional<bool> result_;
  std::coroutine_handle<> handle_;
};

Connection::Connection(std::unique_ptr<ReachabilitySource> source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {
  connect(source_.get(), &ReachabilitySource::reported, this, &Connection::set, Qt::QueuedConnection);
  source_->start();
}

Connection::~Connection() {
  // Nobody will report any more: the waiters go on as if stopped.
  auto left = std::exchange(waiting_, {});
  for (const auto& waiter : left) waiter->finish(false);
}

Connection& Connection::shared() {
  static Connection* made = new Connection(std::make_unique<NetworkReachability>(), QCoreApplication::instance());
  return *made;
}

QCoro::Task<bool> Connection::online(std::stop_token stop) {
  if (isOnline_) co_return true;
  co_return co_await wait(stop, std::nullopt);
}

QCoro::Task<bool> Connection::backOrAfter(std::chrono::milliseconds span, std::stop_token stop) {
  co_return co_await wait(stop, span);
}

QCoro::Task<bool> Connection::wait(std::stop_token stop, std::optional<std::chrono::milliseconds> span) {
  if (stop.stop_requested()) co_return false;
  auto waiter = std::make_shared<Waiter>();
  waiting_.push_back(waiter);
  QPointer<Connection> self(this);
  std::weak_ptr<Waiter> weak = waiter;
  // The stop may be requested while this caller waits: it is resumed on the next turn of the
  // main loop, not when the network returns.
  std::optional<std::stop_callback<std::function<void()>>> onStop;
  onStop.emplace(stop, std::function<void()>([self, weak] {
                   if (!self) return;
                   QMetaObject::invokeMethod(
                       self.data(),
                       [self, weak] {
                         if (auto waiter = weak.lock(); waiter && self) self->drop(waiter, false);
                       },
                       Qt::QueuedConnection);
                 }));
  if (span)
    QTimer::singleShot(*span, this, [self, weak] {
      if (auto waiter = weak.lock(); waiter && self) self->drop(waiter, true);
    });
  const bool online = co_await Waiter::Wait{waiter.get()};
  co_return online;
}

void Connection::drop(const std::shared_ptr<Waiter>& waiter, bool result) {
  const auto found = std::find(waiting_.begin(), waiting_.end(), waiter);
  if (found == waiting_.end()) return;
  waiting_.erase(found);
  waiter->finish(result);
}

void Connection::set(bool online) {
  if (isOnline_ != online) {
    isOnline_ = online;
    Q_EMIT isOnlineChanged();
  }
  if (!online) return;
  auto resumed = std::exchange(waiting_, {});
  for (const auto& waiter : resumed) waiter->finish(true);
}

}  // namespace Corvane

#include "moc_Connection.cpp"
