/*
 * Runs posted work on one background thread, in posting order, so the poster does not wait for it.
 * The queue is made on first use; its destructor adds an empty function as the end mark and joins
 * once the earlier items have run.
 */
#include "AudioCore/LetGo.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace AudioCore::LetGo {

namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> work;
  std::thread thread;

  Queue() {
    thread = std::thread([this] {
      pthread_setname_np(pthread_self(), "Corvane let go");
      for (;;) {
        std::function<void()> next;
        {
          std::unique_lock lock(mutex);
          wake.wait(lock, [&] { return !work.empty(); });
          next = std::move(work.front());
          work.pop_front();
        }
        if (!next) return;  // the end of the program
        // Runs without the lock, so an item may itself post more work.
        next();
      }
    });
  }
  ~Queue() {
    {
      std::lock_guard lock(mutex);
      work.push_back(nullptr);
    }
    wake.notify_one();
    thread.join();
  }
};

Queue& queue() {
  static Queue q;
  return q;
}

}  // namespace

void post(std::function<void()> item) {
  // An empty item would be taken for the end mark and stop the thread.
  if (!item) return;
  auto& q = queue();
  {
    std::lock_guard lock(q.mutex);
    q.work.push_back(std::move(item));
  }
  q.wake.notify_one();
}

void drain() {
  // Items run in order, so reaching this one means the earlier ones are done. Calling drain from a
  // queued item would wait for itself forever.
  std::promise<void> done;
  auto future = done.get_future();
  post([&done] { done.set_value(); });
  future.wait();
}

}  // namespace AudioCore::LetGo
