#pragma once

#include "Tandry/Runtime/Task.hpp"

namespace Tandry::Runtime {

// The process's I/O executor for the SDK's own work (network, timers), run by one background
// thread made on first use and kept until the process ends.
Executor sharedExecutor();
// Whether `executor` is the shared one: work on it runs one thing at a time without a strand.
bool isSharedExecutor(const Executor& executor);

}  // namespace Tandry::Runtime
