#include "Tandry/Realtime/RealtimeStatus.hpp"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace Tandry {
namespace {

using namespace std::chrono_literals;

// A status applies what the socket tells it on the main executor, and once let go its applying
// task ends: nothing is left waiting on that executor, so its context runs out (the task and its
// stream were otherwise kept for good, which LeakSanitizer reports at exit).
TEST(RealtimeStatus, LettingItGoEndsItsApplyingTask) {
  boost::asio::io_context main;
  {
    auto status = RealtimeStatus::make(main.get_executor());
    status->told(RealtimeStatus::State::connecting);
    main.poll();
    EXPECT_EQ(status->state(), RealtimeStatus::State::connecting);
    EXPECT_TRUE(status->since());
  }
  main.restart();
  auto ran = std::async(std::launch::async, [&] { main.run(); });
  const bool ended = ran.wait_for(20s) == std::future_status::ready;
  EXPECT_TRUE(ended) << "the applying task still waits";
  if (!ended) main.stop();
}

}  // namespace
}  // namespace Tandry
