/*
 * Keeps the live group numbers in a set behind one mutex, so the set can't change while killAll
 * walks it.
 */
#include "process/Children.hpp"

#include <signal.h>

#include <mutex>
#include <set>

namespace ostrel::process {

namespace {
std::mutex lock;
std::set<pid_t>& groups() {
  static std::set<pid_t> all;
  return all;
}
}  // namespace

void adopt(pid_t group) {
  std::lock_guard hold(lock);
  groups().insert(group);
}

void release(pid_t group) {
  std::lock_guard hold(lock);
  groups().erase(group);
}

void killAll() {
  std::lock_guard hold(lock);
  // The negative number signals the whole group.
  for (pid_t group : groups()) ::kill(-group, SIGKILL);
}

}  // namespace ostrel::process
