// Network reachability over a fake source: reports taken on the main loop, waiters resumed in
// order, stopped waiters resumed at once.
#include "Connection.hpp"
#include "NetworkReachability.hpp"
#include "ReachabilitySource.hpp"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace Corvane;

namespace {

class FakeSource : public ReachabilitySource {
 public:
  void start() override { ++starts; }
  void report(bool usable) { Q_EMIT reported(usable); }
  int starts = 0;
};

struct Fixture {
  Fixture() {
    auto owned = std::make_unique<FakeSource>();
    source = owned.get();
    connection = std::make_unique<Connection>(std::move(owned));
  }
  // A report, then the main loop's turn that takes it.
  void report(bool usable) {
    source->report(usable);
    QCoreApplication::processEvents();
  }
  FakeSource* source;
  std::unique_ptr<Connection> connection;
};

// Starts a waiter; its outcome lands in `result` when it resumes.
QCoro::Task<> wait(Connection& connection, std::optional<bool>& result, std::vector<int>& order, int id,
                   std::stop_token stop = {}) {
  result = co_await connection.online(stop);
  order.push_back(id);
}

}  // namespace

TEST(Connection, OnlineUntilTheFirstReportArrives) {
  Fixture f;
  EXPECT_EQ(f.source->starts, 1);
  f.source->report(false);  // not yet taken on the main loop
  EXPECT_TRUE(f.connection->isOnline());
  std::optional<bool> result;
  std::vector<int> order;
  auto task = wait(*f.connection, result, order, 1);
  EXPECT_EQ(result, true) << "online() waited although no report was taken";
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.connection->isOnline());
}

TEST(Connection, OneUsableReportResumesEveryWaiterInOrder) {
  Fixture f;
  f.report(false);
  std::optional<bool> first, second;
  std::vector<int> order;
  auto a = wait(*f.connection, first, order, 1);
  auto b = wait(*f.connection, second, order, 2);
  EXPECT_EQ(f.connection->waitingCount(), 2u);
  f.report(false);  // still not usable: both stay
  EXPECT_FALSE(first || second);
  f.report(true);
  EXPECT_EQ(first, true);
  EXPECT_EQ(second, true);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(f.connection->waitingCount(), 0u);
}

TEST(Connection, TellsOnlyRealChanges) {
  Fixture f;
  QSignalSpy changes(f.connection.get(), &Connection::isOnlineChanged);
  f.report(true);
  EXPECT_EQ(changes.count(), 0);
  f.report(false);
  f.report(false);
  EXPECT_EQ(changes.count(), 1);
  f.report(true);
  EXPECT_EQ(changes.count(), 2);
}

TEST(Connection, AStoppedWaiterResumesAtOnceAndTheOthersStay) {
  Fixture f;
  f.report(false);
  std::stop_source stop;
  std::optional<bool> stopped, kept;
  std::vector<int> order;
  auto a = wait(*f.connection, stopped, order, 1, stop.get_token());
  auto b = wait(*f.connection, kept, order, 2);
  stop.request_stop();
  QCoreApplication::processEvents();
  EXPECT_EQ(stopped, false);
  EXPECT_FALSE(kept);
  EXPECT_EQ(f.connection->waitingCount(), 1u);
  f.report(true);
  EXPECT_EQ(kept, true);
  // A stop asked for before the wait ends it at once; while online nothing waits at all.
  std::stop_source early;
  early.request_stop();
  std::optional<bool> online;
  auto c = wait(*f.connection, online, order, 3, early.get_token());
  EXPECT_EQ(online, true);
  f.report(false);
  std::optional<bool> offline;
  auto d = wait(*f.connection, offline, order, 4, early.get_token());
  EXPECT_EQ(offline, false);
  EXPECT_EQ(f.connection->waitingCount(), 0u);
}

TEST(NetworkReachability, OnlyOnlineAndUnknownAreUsable) {
  using R = QNetworkInformation::Reachability;
  const std::vector<std::pair<R, bool>> cases = {
      {R::Online, true}, {R::Unknown, true}, {R::Disconnected, false}, {R::Local, false}, {R::Site, false}};
  for (const auto& [reachability, usable] : cases)
    EXPECT_EQ(NetworkReachability::usable(reachability), usable) << int(reachability);
}

TEST(Connection, ABackOffEndsAfterItsSpanOrSoonerWhenTheNetworkIsBack) {
  Fixture f;
  f.report(false);
  const auto waitFor = [&](std::chrono::milliseconds span, std::optional<bool>& result,
                           std::stop_token stop = {}) -> QCoro::Task<> {
    result = co_await f.connection->backOrAfter(span, stop);
  };
  // Offline all along, the span still ends.
  std::optional<bool> spent;
  auto a = waitFor(std::chrono::milliseconds(20), spent);
  EXPECT_FALSE(spent);
  EXPECT_TRUE(QTest::qWaitFor([&] { return spent.has_value(); }, 5000));
  EXPECT_EQ(spent, true);
  // A report that the network is back ends a long one at once; a stop ends one with false.
  std::optional<bool> back, stopped;
  std::stop_source stop;
  auto b = waitFor(std::chrono::minutes(10), back);
  auto c = waitFor(std::chrono::minutes(10), stopped, stop.get_token());
  stop.request_stop();
  QCoreApplication::processEvents();
  EXPECT_EQ(stopped, false);
  EXPECT_FALSE(back);
  f.report(true);
  EXPECT_EQ(back, true);
  EXPECT_EQ(f.connection->waitingCount(), 0u);
}
