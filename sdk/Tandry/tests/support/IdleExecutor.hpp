#pragma once

#include "Tandry/Runtime/Task.hpp"

#include <boost/asio/io_context.hpp>

namespace Tandry::Testing {

// An executor whose work never runs. A client's sign-in state given it as its main executor asks
// nothing of its own (it would read the user of a session started without one), so every request
// a test sees is the test's.
inline Runtime::Executor idleExecutor() {
  static boost::asio::io_context idle;
  return idle.get_executor();
}

}  // namespace Tandry::Testing
