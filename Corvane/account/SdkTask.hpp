#pragma once

#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Text/JSONValue.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace Corvane {

namespace SdkTaskDetail {

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr failure;
};
template <>
struct Outcome<void> {
  std::exception_ptr failure;
};

template <typename T>
Tandry::Runtime::Task<void> settle(Tandry::Runtime::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
  try {
    if constexpr (std::is_void_v<T>)
      co_await std::move(task);
    else
      outcome->value.emplace(co_await std::move(task));
  } catch (...) {
    outcome->failure = std::current_exception();
  }
}

// Runs the backend client's task on its executor and resumes the awaiting coroutine on the thread
// of the application object (the main thread) once it has ended.
template <typename T>
struct OnMain {
  Tandry::Runtime::Task<T> task;
  Tandry::Runtime::Executor executor;
  std::shared_ptr<Outcome<T>> outcome = std::make_shared<Outcome<T>>();

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    boost::asio::co_spawn(executor, settle<T>(std::move(task), outcome), [awaiting](std::exception_ptr) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
    });
  }
  T await_resume() {
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome->value);
  }
};

}  // namespace SdkTaskDetail

// Awaits a task of the backend client from a coroutine of the main thread: the task runs on the
// client's executor (the process's I/O thread unless another is given) and the caller goes on on
// the main thread with its value, or with what it threw. Make the task and the awaiter in
// statements of their own and await the awaiter by name (`auto waiting = onMain(std::move(task));
// co_await std::move(waiting);`): g++ 12 destroys temporaries of an awaited full-expression twice.
template <typename T>
SdkTaskDetail::OnMain<T> onMain(Tandry::Runtime::Task<T> task,
                                Tandry::Runtime::Executor executor = Tandry::Runtime::sharedExecutor()) {
  return {std::move(task), std::move(executor)};
}

// The text of a free JSON value that a service answers with (a refusal's reason) when it is a
// string; nothing for any other value or none.
inline std::optional<QString> jsonText(const std::optional<Tandry::JSONValue>& value) {
  const std::string* text = value ? value->stringValue() : nullptr;
  return text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
}

}  // namespace Corvane
