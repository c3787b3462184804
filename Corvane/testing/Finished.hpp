#pragma once
// Runs a task to its end under the test's event loop and gives its value. Awaited from a
// coroutine of its own, so values of any type pass (QCoro::waitFor cannot take std::expected
// with g++ 12).
#include <QCoroTask>
#include <optional>
#include <utility>

namespace CorvaneTesting {

template <class T>
T finished(QCoro::Task<T> task) {
  std::optional<T> result;
  QCoro::waitFor([](QCoro::Task<T> awaited, std::optional<T>& into) -> QCoro::Task<> {
    into.emplace(co_await std::move(awaited));
  }(std::move(task), result));
  return std::move(*result);
}

inline void finished(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

}  // namespace CorvaneTesting
