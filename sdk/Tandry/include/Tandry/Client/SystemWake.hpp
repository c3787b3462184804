#pragma once

#include <functional>
#include <memory>

namespace Tandry {

// The system's sleep and wake and the network's return, heard on the system bus: logind's
// PrepareForSleep (true before sleep, false after wake) and NetworkManager's StateChanged (the
// network usable again: connected globally). Only those services' own signals are heard (GDBus
// matches the sender against the names' owners). Without a system bus or either service the watch
// hears nothing. Handlers run on the watch's own thread and must not block it.
class SystemWake {
 public:
  struct Handlers {
    // false: the system is about to sleep; true: it woke.
    std::function<void(bool awake)> awake;
    // The network is usable again.
    std::function<void()> networkBack;
    // Every state NetworkManager reports (70: connected globally).
    std::function<void(unsigned state)> networkState;
  };

  // Starts watching; the watch ends when the returned object is released.
  static std::shared_ptr<SystemWake> start(Handlers handlers);
  ~SystemWake();
  SystemWake(const SystemWake&) = delete;
  SystemWake& operator=(const SystemWake&) = delete;

  // Whether this process is an application that watches (tests and tools are not, unless they
  // say so); the client starts its watch only then.
  static void setApplication(bool application);
  // The consent service's wake source: a watch of its own per call that runs the action after
  // each wake, and when the network becomes connected from a known other state (the first report
  // never wakes); answers the closure that ends the watch.
  static std::function<void()> watchForConsent(std::function<void()> action);
  static bool isApplication();

  struct Running;

 private:
  explicit SystemWake(std::unique_ptr<Running> running);
  std::unique_ptr<Running> running_;
};

}  // namespace Tandry
