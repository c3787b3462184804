#pragma once

#include <atomic>
#include <memory>

namespace Corvane {

// Keeps processor cores busy with integer arithmetic while a soak run plays: one thread per count,
// each checking `running` every 10,000 multiply-adds and ending when it reads false. Nothing waits
// for the threads; each holds the shared flag until it ends.
class Burners {
 public:
  explicit Burners(int count);
  ~Burners() { stop(); }
  Burners(const Burners&) = delete;
  Burners& operator=(const Burners&) = delete;

  void stop() { running_->store(false, std::memory_order_relaxed); }
  int started() const { return started_; }

 private:
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(true);
  int started_ = 0;
};

}  // namespace Corvane
