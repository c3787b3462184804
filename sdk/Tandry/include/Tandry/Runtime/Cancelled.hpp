#pragma once

#include <exception>

namespace Tandry::Runtime {

// The failure of a cancelled task. It is never a TandryError: callers tell "stopped on purpose"
// from every failure of the backend by its type alone. It is thrown, as it crosses many frames.
struct Cancelled : std::exception {
  const char* what() const noexcept override { return "the task was cancelled"; }
};

}  // namespace Tandry::Runtime
