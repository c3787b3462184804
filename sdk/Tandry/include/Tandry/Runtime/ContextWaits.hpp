#pragma once

#include <boost/asio/execution_context.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace Tandry::Runtime::detail {

// A wait whose resumption goes to an execution context the wait does not own (an await of work
// on another strand, a stream's reader or producer): what the context's shutdown drops, as the
// context drops the handlers of its own operations, so that nothing later resumes it into a
// context that is gone.
class ContextWait {
 public:
  virtual ~ContextWait() = default;
  // The context is shutting down: the waiting side's handler is destroyed there and never resumed.
  virtual void abandon() = 0;

  // Guarded by the service's mutex: whether the service still lists it.
  bool listed = false;
};

// Lists the waits that resume on one execution context, so that the context's shutdown drops
// their handlers before the context (and the work they count on it) is gone.
class ContextWaits final : public boost::asio::execution_context::service {
 public:
  static inline boost::asio::execution_context::id id;
  explicit ContextWaits(boost::asio::execution_context& context) : service(context) {}

  void add(const std::shared_ptr<ContextWait>& wait) {
    std::lock_guard lock(mutex_);
    wait->listed = true;
    waits_.push_back(wait);
    // Ended waits are swept out now and then, so the list never grows with the waits made.
    if (waits_.size() >= 2 * sweptAt_ + 16) {
      std::erase_if(waits_, [](const std::weak_ptr<ContextWait>& weak) {
        auto held = weak.lock();
        return !held || !held->listed;
      });
      sweptAt_ = waits_.size();
    }
  }
  void remove(ContextWait& wait) {
    std::lock_guard lock(mutex_);
    wait.listed = false;
  }

 private:
  void shutdown() override {
    std::vector<std::weak_ptr<ContextWait>> pending;
    {
      std::lock_guard lock(mutex_);
      pending.swap(waits_);
    }
    for (auto& weak : pending)
      if (auto wait = weak.lock()) wait->abandon();
  }

  std::mutex mutex_;
  std::vector<std::weak_ptr<ContextWait>> waits_;
  std::size_t sweptAt_ = 0;
};

}  // namespace Tandry::Runtime::detail
