#include "Tandry/Runtime/SharedContext.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <pthread.h>

#include <atomic>
#include <thread>

namespace Tandry::Runtime {

namespace {

// The shared context once it is made.
std::atomic<boost::asio::io_context*> made{nullptr};

}  // namespace

Executor sharedExecutor() {
  // Made once and never destroyed: work may still be under way while the process exits.
  static boost::asio::io_context* const context = [] {
    auto* context = new boost::asio::io_context(1);
    std::thread([context] {
      pthread_setname_np(pthread_self(), "tandry.io");
      auto guard = boost::asio::make_work_guard(*context);
      context->run();
    }).detach();
    made.store(context, std::memory_order_release);
    return context;
  }();
  return context->get_executor();
}

bool isSharedExecutor(const Executor& executor) {
  const auto* target = executor.target<boost::asio::io_context::executor_type>();
  return target && &target->context() == made.load(std::memory_order_acquire);
}

}  // namespace Tandry::Runtime
