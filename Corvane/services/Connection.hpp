#pragma once

#include <QObject>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace Corvane {

class ReachabilitySource;

// Whether the computer can reach the network, and a wait until it can. One per process
// (`shared()`); reports are taken on the main thread, one queued call each, so right after the
// first use the network counts as usable until the first report arrives.
class Connection : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
 public:
  // Over the source, started at once.
  explicit Connection(std::unique_ptr<ReachabilitySource> source, QObject* parent = nullptr);
  ~Connection() override;

  // The process's one, over the system's reachability; made on first use.
  static Connection& shared();

  bool isOnline() const { return isOnline_; }
  // Returns at once while online; otherwise waits for the first usable report and gives true. A
  // wait whose stop is requested (on the main thread) ends at once with false.
  QCoro::Task<bool> online(std::stop_token stop = {});
  // The wait of a job that lost the network: the span, cut short by a report that the network
  // is usable, whatever the reachability says now (it may say offline while the service can be
  // reached). Gives true, or false at once when the stop is requested.
  QCoro::Task<bool> backOrAfter(std::chrono::milliseconds span, std::stop_token stop = {});
  std::size_t waitingCount() const { return waiting_.size(); }

 Q_SIGNALS:
  void isOnlineChanged();

 private:
  class Waiter;
  void set(bool online);
  QCoro::Task<bool> wait(std::stop_token stop, std::optional<std::chrono::milliseconds> span);
  void drop(const std::shared_ptr<Waiter>& waiter, bool result);

  std::unique_ptr<ReachabilitySource> source_;
  bool isOnline_ = true;
  std::deque<std::shared_ptr<Waiter>> waiting_;  // in order of arrival
};

}  // namespace Corvane
