#pragma once

#include "Tandry/Console/ConsoleEvent.hpp"
#include "Tandry/Console/ConsoleSession.hpp"
#include "Tandry/Console/ConsoleStoredRecord.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace Tandry {

// What the disk queue writes through: `ConsoleStorage`, or a scripted store in tests. No
// operation fails towards the queue.
class ConsoleDiskStore {
 public:
  virtual ~ConsoleDiskStore() = default;
  virtual Runtime::Task<void> beginLaunch(ConsoleSession session, bool sweep) = 0;
  // Gives the records back once they are written, or once their write has begun (then the
  // store's later operations and `flush` come after it), for the caller to free where it runs.
  virtual Runtime::Task<std::vector<ConsoleStoredRecord>> append(std::vector<ConsoleStoredRecord> records,
                                                                 UUID session) = 0;
  // Once every record given is in its file.
  virtual Runtime::Task<void> flush() { co_return; }
  // Gives the bytes back once they are written, as `append` gives its records.
  virtual Runtime::Task<std::string> writeBlob(std::string key, std::string bytes) = 0;
  // True when the store held another owner's data and must be wiped.
  virtual Runtime::Task<bool> claim(std::string userId) = 0;
  virtual Runtime::Task<void> clearAll() = 0;
  virtual Runtime::Task<void> registerSession(ConsoleSession session) = 0;
};

// The serial writer between the console's producers and its store. A producer pays one append
// under a short lock; one task at a time (on the executor given, the SDK's pool) applies the
// operations in the order they were queued, joining consecutive records of a batch into one append.
// As a sink of the bus it queues completed exchanges and log entries; the recorder queues the rest.
class ConsoleDiskQueue final : public ConsoleSink, public std::enable_shared_from_this<ConsoleDiskQueue> {
 public:
  struct Launch {
    bool sweep = true;
  };
  struct Blob {
    std::string key;
    std::string bytes;
    // Gets the bytes back once they are written, for their buffer to be used again.
    std::function<void(std::string)> spent;
  };
  // The action runs (on the drain task) only when the claim wiped another owner's data.
  struct Owner {
    std::string userId;
    std::function<void()> wiped;
  };
  struct Clear {};
  using Op = std::variant<Launch, ConsoleStoredRecord, Blob, Owner, Clear>;

  ConsoleDiskQueue(std::shared_ptr<ConsoleDiskStore> store, ConsoleSession session,
                   Runtime::Executor executor = Runtime::sharedExecutor());

  const ConsoleSession& session() const { return session_; }
  void receive(const ConsoleEvent& event) override;
  void enqueue(Op op);
  // Called once the queue is idle: at once when no drain runs, else when the drain finds nothing
  // more to do (everything queued before and while waiting has been applied). Any thread.
  void addWaiter(std::function<void()> waiter);
  // Returns once the queue is idle.
  Runtime::Task<void> flushed();
  // Blocks the calling thread until the queue is idle or the time has passed; the number of
  // operations not yet applied (0 when idle).
  std::size_t waitIdle(std::chrono::milliseconds most);
  // Operations queued and not yet applied.
  std::size_t unapplied() const;

 private:
  Runtime::Task<void> drain();
  Runtime::Task<void> apply(Op& op);

  std::shared_ptr<ConsoleDiskStore> store_;
  ConsoleSession session_;
  Runtime::Executor executor_;
  mutable std::mutex lock_;
  std::vector<Op> queue_;
  bool draining_ = false;
  std::vector<std::function<void()>> waiters_;
  std::size_t unapplied_ = 0;
};

}  // namespace Tandry
