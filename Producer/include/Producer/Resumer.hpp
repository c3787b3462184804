#pragma once
// Where a waiting coroutine is resumed: always through the event loop of the thread it waited on,
// never inside whoever completed the wait, so no callback runs a consumer's code re-entrantly.
#include <QObject>
#include <QPointer>
#include <QThread>
#include <coroutine>

namespace Producer {

// A QObject living on the calling thread, made once per thread.
QObject* threadResumer();

// Resumes `handle` from the event loop of `context`'s thread; does nothing once `context` is gone.
void resumeLater(QObject* context, std::coroutine_handle<> handle);

// co_await resumeOn(object): continues on the thread of `object`, at once when already there, else
// from its event loop; never when `object` is gone.
struct ResumeOn {
  QPointer<QObject> context;
  bool await_ready() const noexcept { return context && context->thread() == QThread::currentThread(); }
  void await_suspend(std::coroutine_handle<> handle) const { resumeLater(context, handle); }
  void await_resume() const noexcept {}
};
inline ResumeOn resumeOn(QObject* context) { return ResumeOn{context}; }

}  // namespace Producer
