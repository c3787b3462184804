/*
 * In guarded builds, replaces the global operator new and delete with forms over malloc and free
 * that first check the thread's real-time flag. An allocation or release inside a marked callback
 * prints one line and aborts, which leaves the offending call on the stack for a debugger.
 */
#include "core/RealtimeGuard.hpp"

#ifdef CORVANE_RT_GUARD
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace cv {

void rt_violation(const char* what) {
  // No stdio here: it could allocate or lock.
  const char head[] = "corvane engine: ";
  const char tail[] = " on a real-time audio thread\n";
  (void)!::write(2, head, sizeof head - 1);
  (void)!::write(2, what, std::strlen(what));
  (void)!::write(2, tail, sizeof tail - 1);
  std::abort();
}

}  // namespace cv

void* operator new(std::size_t size) {
  cv::rt_check("allocation");
  // malloc(0) may return null, which would look like exhausted memory, so one byte is asked for.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  cv::rt_check("allocation");
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (cv::rt_inside) cv::rt_violation("allocation");
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (cv::rt_inside) cv::rt_violation("allocation");
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
  // Deleting null releases nothing, so it is allowed even in a callback.
  if (p != nullptr) cv::rt_check("free");
  std::free(p);
}
void operator delete[](void* p) noexcept {
  if (p != nullptr) cv::rt_check("free");
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }
#endif
