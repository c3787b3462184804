#pragma once

#include "Tandry/Runtime/Task.hpp"

namespace Tandry::Runtime {

// The process's I/O executor for the SDK's own work (network, timers), run by one background
// thread made on first use and kept until the process ends.
Executor sharedExecutor();

}  // namespace Tandry::Runtime
