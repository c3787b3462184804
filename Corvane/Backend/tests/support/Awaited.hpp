#pragma once

#include "support/RunTask.hpp"

#include <optional>
#include <utility>

namespace Corvane::Backend::Testing {

// The result of the operation that `make` starts, run to its end on a context of its own.
template <class Make>
auto awaited(Make make) {
  std::optional<decltype(make().await_resume())> result;
  Tandry::Testing::runTask([&]() -> Tandry::Runtime::Task<void> {
    auto running = make();
    result.emplace(co_await std::move(running));
  });
  return std::move(*result);
}

}  // namespace Corvane::Backend::Testing
