#include "Tandry/Runtime/SharedContext.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <pthread.h>

#include <thread>

namespace Tandry::Runtime {

Executor sharedExecutor() {
  // Made once and never destroyed: work may still be under way while the process exits.
  static boost::asio::io_context* const context = [] {
    auto* made = new boost::asio::io_context(1);
    std::thread([made] {
      pthread_setname_np(pthread_self(), "tandry.io");
      auto guard = boost::asio::make_work_guard(*made);
      made->run();
    }).detach();
    return made;
  }();
  return context->get_executor();
}

}  // namespace Tandry::Runtime
