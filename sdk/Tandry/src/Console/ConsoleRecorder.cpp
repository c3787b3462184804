/*
 * Gathers log lines, network exchanges and realtime frames into one recorder per folder, which
 * lives as long as the process. The exchange adapter's work runs in order on the console thread
 * through `Worker`, offloaded body work runs on a small pool, and finished events come back
 * through `deliver` to the bus, where the disk queue listens. `ownerLock_` ties the owner, the
 * epoch, the bus and the queueing of blobs together. A clear or a change of owner raises the
 * epoch, and work that carries an older one is dropped.
 */
#include "Tandry/Console/ConsoleRecorder.hpp"

#include "Tandry/Console/BodyReference.hpp"
#include "Tandry/Console/Redaction.hpp"
#include "Tandry/Runtime/AsyncStream.hpp"
#include "Tandry/Runtime/Clock.hpp"
#include "Tandry/Text/SHA256.hpp"
#include "Tandry/Text/UTF8.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>


#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <thread>

#include <pthread.h>

namespace Tandry {

namespace {

namespace fs = std::filesystem;

// Every recorder ever made, by its folder's standard path; entries are never removed. The SDK's
// log lines go to a list of their own, filled after a recorder is made, so a line logged while
// one is being made (under the table's lock) never waits for that lock.
Locked<std::map<std::string, std::shared_ptr<ConsoleRecorder>>>& recorders() {
  // Allocated and not freed, so threads still running at process exit do not meet a destroyed
  // table.
  static auto* table = new Locked<std::map<std::string, std::shared_ptr<ConsoleRecorder>>>();
  return *table;
}

Locked<std::vector<std::shared_ptr<ConsoleRecorder>>>& logTargets() {
  static auto* list = new Locked<std::vector<std::shared_ptr<ConsoleRecorder>>>();
  return *list;
}

// The thread where the console's records are made: redaction of a large body takes long enough
// that it must hold up neither a sender nor the SDK's I/O thread. Made once, kept to the end.
Runtime::Executor consoleExecutor() {
  static boost::asio::io_context* const context = [] {
    auto* made = new boost::asio::io_context(1);
    std::thread([made] {
      pthread_setname_np(pthread_self(), "tandry.console");
      // The guard keeps `run` from returning while there is nothing to do, which would end the
      // thread.
      auto guard = boost::asio::make_work_guard(*made);
      made->run();
    }).detach();
    return made;
  }();
  return context->get_executor();
}

// Threads for work that needs only its own data (a large body's redaction and digest), so the
// bodies of several exchanges are prepared at once while the console's thread makes the records
// in order. Made once, kept to the end.
boost::asio::thread_pool& bodyPool() {
  // A quarter of the hardware threads, held between 2 and 4: 12 threads give 3, 32 give 4, and 4
  // or an unknown count (reported as 0) give 2.
  static auto* const pool = new boost::asio::thread_pool(std::clamp(std::thread::hardware_concurrency() / 4, 2u, 4u));
  return *pool;
}

TDLogLevel levelOf(SystemLog::Level level) {
  switch (level) {
    case SystemLog::Level::debug:
      return TDLogLevel::debug;
    case SystemLog::Level::info:
      return TDLogLevel::info;
    case SystemLog::Level::error:
      return TDLogLevel::error;
  }
  return TDLogLevel::info;
}

}  // namespace

// A serial strand for the adapters' record building, with a count of the work not yet done.
struct ConsoleRecorder::Worker {
  explicit Worker(const Runtime::Executor& executor) : strand(boost::asio::make_strand(executor)), base(executor) {}

  // The count goes up before the work is posted, so a waiter that arrives right after already sees
  // it.
  void post(std::function<void()> work) {
    {
      std::lock_guard guard(mutex);
      ++pending;
    }
    boost::asio::post(strand, [this, work = std::move(work)] {
      // An exception must not skip the countdown below, or waiters would hang, nor leave the
      // handler and end the console thread.
      try {
        work();
      } catch (...) {
      }
      // Waiters are moved out under the lock and called after it is released, so they may use this
      // worker again.
      std::vector<std::function<void()>> told;
      {
        std::lock_guard guard(mutex);
        if (--pending == 0) {
          told.swap(waiters);
          idle.notify_all();
        }
      }
      for (auto& waiter : told) waiter();
    });
  }
  // With nothing pending the waiter runs at once on the calling thread; otherwise it runs on the
  // console thread when the count reaches zero.
  void addWaiter(std::function<void()> waiter) {
    {
      std::lock_guard guard(mutex);
      if (pending > 0) {
        waiters.push_back(std::move(waiter));
        return;
      }
    }
    waiter();
  }
  // False when the time passed first (or when called on the thread that does the work).
  bool waitIdle(std::chrono::milliseconds most) {
    // Blocking the console thread would stop the very work being waited for, so there the count is
    // just looked at.
    if (auto* context = base.target<boost::asio::io_context::executor_type>();
        context && context->running_in_this_thread())
      return pending == 0;
    std::unique_lock held(mutex);
    // Work posted during the wait counts too, so a steady stream can use up the whole time.
    return idle.wait_for(held, most, [&] { return pending == 0; });
  }

  boost::asio::strand<Runtime::Executor> strand;
  Runtime::Executor base;
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t pending = 0;
  std::vector<std::function<void()>> waiters;
};

// Makes spellings of one folder share a table key: "/a/b/../c//" becomes "/a/c", "/" stays, and an
// empty path becomes ".". The work is purely textual: links are not followed and relative paths
// stay relative.
std::string ConsoleRecorder::standardPath(const std::string& root) {
  auto text = fs::path(root).lexically_normal().string();
  while (text.size() > 1 && text.ends_with('/')) text.pop_back();
  return text.empty() ? std::string(".") : text;
}

std::string ConsoleRecorder::ownerDigest(std::string_view userId) { return hexString(sha256(userId)); }

// The first call for a folder decides: later calls get the same recorder, and their host and
// options go unused.
std::shared_ptr<ConsoleRecorder> ConsoleRecorder::make(const std::string& root,
                                                       std::optional<std::string> projectHost, Options options) {
  auto key = standardPath(root);
  std::shared_ptr<ConsoleRecorder> made;
  // Read before `options` is moved into the constructor.
  const bool sweep = options.sweep;
  recorders().withLock([&](auto& table) {
    if (auto found = table.find(key); found != table.end()) {
      made = found->second;
      return;
    }
    std::shared_ptr<ConsoleRecorder> recorder(new ConsoleRecorder(root, std::move(projectHost), std::move(options)));
    // Queued before the table shows the recorder to others, so no job of theirs gets ahead of it.
    recorder->disk_->enqueue(ConsoleDiskQueue::Launch{sweep});
    table.emplace(key, recorder);
    made = recorder;
    logTargets().withLock([&](auto& list) { list.push_back(recorder); });
  });
  return made;
}

std::shared_ptr<ConsoleRecorder> ConsoleRecorder::make(const std::string& root,
                                                       std::optional<std::string> projectHost) {
  return make(root, std::move(projectHost), Options{});
}

ConsoleRecorder::ConsoleRecorder(std::string root, std::optional<std::string> projectHost, Options options)
    : root_(std::move(root)),
      projectHost_(std::move(projectHost)),
      bus_(std::make_shared<ConsoleEventBus>()),
      storage_(std::make_shared<ConsoleStorage>(root_, ConsoleStorageLimits::standard(), std::move(options.files),
                                                options.executor)),
      session_(ConsoleSession::current(std::string(sdkVersion))),
      main_(options.main ? *options.main : Runtime::Executor(boost::asio::make_strand(options.executor))),
      // Its switch holds the recorder plainly, as the hooks below do.
      realtime_(RealtimeFrameRecorder::make(std::make_shared<RealtimeInspectorStore>(RealtimeInspectorStore::frameCapacity),
                                            [this] { return isRecording(); }, main_)) {
  // The owner file on disk answers `hasOwner` until `setOwner` is called in this run.
  owned_.withLock([&](bool& owned) { owned = fs::exists(fs::path(root_) / "owner"); });
  ownerUser_ = storage_->ownerState();
  disk_ = std::make_shared<ConsoleDiskQueue>(storage_, session_, options.executor);
  // From here on, what is recorded on the bus also reaches the disk queue.
  bus_->add(disk_);
  // The hooks hold the recorder plainly: a recorder lives in the table until the process ends.
  worker_ = std::make_shared<Worker>(consoleExecutor());
  ConsoleExchangeAdapter::Hooks hooks;
  hooks.defer = [worker = worker_](std::function<void()> work) { worker->post(std::move(work)); };
  hooks.offload = [](std::function<void()> work) { boost::asio::post(bodyPool(), std::move(work)); };
  hooks.isRecording = [this] { return isRecording(); };
  hooks.currentEpoch = [this] { return consoleEpoch(); };
  hooks.deliver = [this](const ConsoleEvent& event, long long epoch) { deliver(event, epoch); };
  hooks.writeBlob = [this](std::string key, std::string bytes, long long epoch,
                           std::function<void(std::string)> spent) {
    queueBlob(std::move(key), std::move(bytes), epoch, std::move(spent));
  };
  exchanges_ = std::make_shared<ConsoleExchangeAdapter>(ConsoleStorageLimits::standard(), std::string(ConsoleLabels::sdk),
                                                        projectHost_, std::move(hooks));
}

void ConsoleRecorder::recordSDKLine(SystemLog::Level level, std::string_view category, std::string_view message) {
  // The list is copied so that its lock is free again while the recorders log.
  auto targets = logTargets().withLock([](auto& list) { return list; });
  for (const auto& recorder : targets)
    if (recorder->isRecording()) recorder->log(levelOf(level), "tandry." + std::string(category), message);
}

bool ConsoleRecorder::isRecording() {
  std::lock_guard guard(lock_);
  return recording_;
}

void ConsoleRecorder::setRecording(bool on) {
  std::lock_guard guard(lock_);
  recording_ = on;
}

bool ConsoleRecorder::hasOwner() {
  return owned_.withLock([](bool& owned) { return owned; });
}

std::optional<std::string> ConsoleRecorder::owner() {
  std::lock_guard guard(ownerLock_);
  return ownerUser_;
}

long long ConsoleRecorder::consoleEpoch() {
  std::lock_guard guard(ownerLock_);
  return ownerEpoch_;
}

void ConsoleRecorder::record(const ConsoleEvent& event) {
  if (!isRecording()) return;
  // Holding `ownerLock_` puts the event wholly before or wholly after a clear or a change of
  // owner.
  std::lock_guard guard(ownerLock_);
  bus_->record(event);
}

void ConsoleRecorder::log(TDLogLevel level, std::string label, std::string_view message, const TextMap& metadata) {
  if (!isRecording()) return;
  TDLogEntry entry;
  entry.id = UUID::random();
  entry.createdAt = Runtime::systemClock()->wallNow();
  entry.level = level;
  entry.label = std::move(label);
  // Message and metadata are redacted here, before the entry reaches the bus, so callers of `log`
  // may pass raw text.
  entry.message = redactedText(message);
  entry.metadata = redactedMetadata(metadata);
  record(ConsoleEvent::message(std::move(entry)));
}

void ConsoleRecorder::deliver(const ConsoleEvent& event, long long epoch) {
  if (!isRecording()) return;
  // The comparison and the recording share one lock, so the epoch cannot move between them. An
  // event made in epoch 2 is dropped once a clear has made it 3.
  std::lock_guard guard(ownerLock_);
  if (epoch == ownerEpoch_) bus_->record(event);
}

void ConsoleRecorder::queueBlob(std::string key, std::string bytes, long long epoch,
                                std::function<void(std::string)> spent) {
  {
    std::lock_guard guard(ownerLock_);
    if (epoch == ownerEpoch_) {
      disk_->enqueue(ConsoleDiskQueue::Blob{std::move(key), std::move(bytes), std::move(spent)});
      return;
    }
  }
  // A blob of an older epoch is not written, but its buffer still goes back to its owner, outside
  // the lock.
  if (spent) spent(std::move(bytes));
}

void ConsoleRecorder::deliverCleared() { bus_->record(ConsoleEvent::cleared()); }

void ConsoleRecorder::setOwner(const std::optional<std::string>& userId) {
  // No user leaves the present owner, epoch and records as they are.
  if (!userId) return;
  owned_.withLock([](bool& owned) { owned = true; });
  auto digest = ownerDigest(*userId);
  bool changed = false;
  {
    std::lock_guard guard(ownerLock_);
    auto previous = ownerUser_;
    // The state may have been unreadable when the recorder was made, so storage is asked again
    // before comparing.
    if (previous == ConsoleOwnerState::locked) previous = storage_->ownerState();
    // A first owner is no change: with none before, the records already there stay in view. Going
    // from one digest to another is a change; the same user again is not.
    changed = previous && *previous != digest;
    ownerUser_ = digest;
    if (changed) {
      // Exchanges begun under the previous owner now carry an old epoch, so `deliver`, `queueBlob`
      // and `keepSealed` turn them away.
      ++ownerEpoch_;
      sealedValues_.removeAll();
    }
    std::weak_ptr<ConsoleRecorder> weak = weak_from_this();
    auto main = main_;
    auto wiped = [weak, changed, main] {
      // On a change the cleared event is already sent below; sending it again later would wipe
      // what the new owner has recorded since.
      if (changed) return;
      auto recorder = weak.lock();
      if (!recorder) return;
      // Posted, not run in place: `setOwner` holds `ownerLock_` while it queues this callback, and
      // the work takes the same lock.
      boost::asio::post(main, [weak] {
        if (auto again = weak.lock()) {
          std::lock_guard inner(again->ownerLock_);
          again->deliverCleared();
        }
      });
    };
    // Queued under the lock, so blobs of the new epoch line up behind the owner job.
    disk_->enqueue(ConsoleDiskQueue::Owner{*userId, std::move(wiped)});
    if (changed) deliverCleared();
  }
  if (changed) realtime_->restart();
}

bool ConsoleRecorder::keepsSealedValues() {
  return isRecording() && keepingSealed_.withLock([](bool& on) { return on; });
}

void ConsoleRecorder::setKeepingSealedValues(bool on) {
  keepingSealed_.withLock([&](bool& keeping) { keeping = on; });
  // Switching off also forgets the values kept so far.
  if (!on) sealedValues_.removeAll();
}

// Keeps the readable form of a sealed value unless its field name is sensitive. The size limit
// applies to the text after redaction, and the epoch is checked under `ownerLock_`, so a value
// from before a clear cannot return after it.
void ConsoleRecorder::keepSealed(const std::string& sealed, std::string_view plain, const std::string& field,
                                 long long epoch) {
  if (!isRecording()) return;
  if (!keepingSealed_.withLock([](bool& on) { return on; })) return;
  if (isSensitiveKey(field)) return;
  auto redacted = redactedBody(plain);
  if (redacted.size() > ConsoleSealedValues::maxValueBytes) return;
  std::lock_guard guard(ownerLock_);
  if (epoch != ownerEpoch_) return;
  sealedValues_.keep(sealed, decodedUTF8(redacted));
}

Runtime::Task<std::optional<std::string>> ConsoleRecorder::loadBody(TDBodyRef body) {
  co_return co_await storage_->loadBody(std::move(body));
}

Runtime::Task<std::expected<std::string, std::error_code>> ConsoleRecorder::exportFile(std::string name) {
  const Date now = Runtime::systemClock()->wallNow();
  co_return co_await storage_->exportPath(std::move(name), now);
}

Runtime::Task<std::vector<ConsoleSession>> ConsoleRecorder::sessions() { co_return co_await storage_->sessions(); }

Runtime::Task<std::vector<ConsoleStoredRecord>> ConsoleRecorder::records(UUID session) {
  co_return co_await storage_->records(session);
}

// The order matters: the worker's jobs are what feed the disk queue, so waiting for the disk first
// could miss records still being made.
Runtime::Task<void> ConsoleRecorder::flushed() {
  auto [stream, continuation] = Runtime::AsyncStream<bool>::make();
  worker_->addWaiter([continuation] { continuation.yield(true); });
  co_await stream.next();
  co_await disk_->flushed();
}

// Both waits share one time limit: with 500 ms and a worker that needs 200, the disk queue gets
// about 300. The result is the disk queue's count, plus one if the worker was not done.
std::size_t ConsoleRecorder::waitIdle(std::chrono::milliseconds most) {
  const auto until = std::chrono::steady_clock::now() + most;
  const bool made = worker_->waitIdle(most);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  const std::size_t queued = disk_->waitIdle(std::max(left, std::chrono::milliseconds(0)));
  return queued + (made ? 0 : 1);
}

Runtime::Task<void> ConsoleRecorder::clear() {
  {
    std::lock_guard guard(ownerLock_);
    // Epoch, sealed values, disk job and cleared event change under one lock, so no event slips in
    // between; exchanges still running are dropped when they end.
    ++ownerEpoch_;
    sealedValues_.removeAll();
    disk_->enqueue(ConsoleDiskQueue::Clear{});
    deliverCleared();
  }
  // The inspector store lives on the main executor.
  boost::asio::dispatch(main_, [frames = realtime_] { frames->reset(); });
  // Awaited after the block has closed, so the lock is not held while the coroutine is suspended.
  co_await disk_->flushed();
}

}  // namespace Tandry
