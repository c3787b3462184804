#pragma once
// Real-time callbacks never lock, allocate, log or wait. In guarded builds a thread-local
// flag marks the callback's extent; operator new and the engine's lock wrapper stop the
// program when they run inside it.
#include <mutex>

namespace cv {

#ifdef CORVANE_RT_GUARD
inline thread_local bool rt_inside = false;
[[noreturn]] void rt_violation(const char* what);
inline void rt_check(const char* what) {
  if (rt_inside) [[unlikely]]
    rt_violation(what);
}
#else
inline void rt_check(const char*) {}
#endif

// Marks a real-time callback's extent.
struct RealtimeScope {
#ifdef CORVANE_RT_GUARD
  bool before = rt_inside;
  RealtimeScope() { rt_inside = true; }
  ~RealtimeScope() { rt_inside = before; }
#endif
};

// A mutex whose lock refuses to run inside a real-time callback.
class GuardedMutex {
 public:
  void lock() {
    rt_check("lock");
    m.lock();
  }
  void unlock() { m.unlock(); }
  bool try_lock() {
    rt_check("lock");
    return m.try_lock();
  }
  std::mutex& raw() { return m; }

 private:
  std::mutex m;
};

}  // namespace cv
