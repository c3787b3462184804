#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QCoroTimer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <type_traits>
#include <utility>

namespace Corvane {

// Runs blocking file work on the shared thread pool and resumes the awaiting coroutine on the
// thread it came from (the main thread for every model here). The work is copied before the
// first wait and must hold copies of what it reads; it never touches a model.
//
// g++ 12 destroys temporaries made inside an awaited expression twice, so callers name the work
// (and every other argument) before the co_await: `const auto scan = [...] {...};
// co_await background(scan);`.
//
// The caller is resumed from the event loop even when the work is done before it waits, so a
// continuation never runs inside the call that started the work (a constructor, say).
template <class Work>
QCoro::Task<std::invoke_result_t<Work>> background(const Work& work) {
  auto future = QtConcurrent::run(QThreadPool::globalInstance(), work);
  const std::chrono::milliseconds nextTurn{0};
  co_await QCoro::sleepFor(nextTurn);
  co_return co_await future;
}

}  // namespace Corvane
