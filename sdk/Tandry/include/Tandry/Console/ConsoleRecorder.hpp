#pragma once

#include "Tandry/Console/ConsoleDiskQueue.hpp"
#include "Tandry/Console/ConsoleEvent.hpp"
#include "Tandry/Console/ConsoleExchangeAdapter.hpp"
#include "Tandry/Console/ConsoleSealedValues.hpp"
#include "Tandry/Console/ConsoleSession.hpp"
#include "Tandry/Console/ConsoleStorage.hpp"
#include "Tandry/Console/RealtimeFrameRecorder.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/SharedContext.hpp"
#include "Tandry/Runtime/SystemLog.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace Tandry {

// The hub of the debug console for one folder: its bus (the disk queue its first sink), store,
// launch session, exchange adapter and kept sealed values, under one recording switch (on when
// built), one owner (the SHA-256 of the signed-in user's id) and one epoch (0 at launch, up by one
// on every owner change and clearing). One recorder per folder and process, never destroyed.
// Callers come from any thread; nothing on their path touches the disk. Everything that moves an
// event to the sinks or queues work for the disk happens under the recursive owner lock, so the
// queue's order agrees with the epochs and a sink may record from inside `receive`.
class ConsoleRecorder : public std::enable_shared_from_this<ConsoleRecorder> {
 public:
  struct Options {
    // Whether the launch prunes old sessions and the budget.
    bool sweep = true;
    // How the store reads and writes files (tests refuse some).
    ConsoleFileAccess files = ConsoleFileAccess::system();
    // Where the queue drains and the store runs.
    Runtime::Executor executor = Runtime::sharedExecutor();
    // Where `cleared` goes after a wipe the store found (none: a strand of the executor above).
    std::optional<Runtime::Executor> main;
  };

  static constexpr std::string_view sdkVersion = "0.20.0";

  // The folder's recorder: made on the first call for a folder (its path in standard form: no
  // trailing "/" nor "." steps, links not resolved), the same one on every later call, whose
  // project host and options are then ignored.
  static std::shared_ptr<ConsoleRecorder> make(const std::string& root, std::optional<std::string> projectHost,
                                               Options options);
  static std::shared_ptr<ConsoleRecorder> make(const std::string& root, std::optional<std::string> projectHost);
  // The folder's path as recorders are told apart.
  static std::string standardPath(const std::string& root);
  // One line of the SDK's log to every recorder, as an entry under "tandry.<category>".
  static void recordSDKLine(SystemLog::Level level, std::string_view category, std::string_view message);

  ConsoleEventBus& bus() { return *bus_; }
  const ConsoleSession& session() const { return session_; }
  ConsoleSealedValues& sealedValues() { return sealedValues_; }
  const std::string& root() const { return root_; }
  const std::optional<std::string>& projectHost() const { return projectHost_; }
  // The sink every SDK transport reports its exchanges to.
  std::shared_ptr<ConsoleExchangeAdapter> exchanges() const { return exchanges_; }

  bool isRecording();
  void setRecording(bool on);
  // The folder had an owner file at launch, or an owner has been set since.
  bool hasOwner();
  // The owner as last known: its digest, "locked", "unreadable", or none.
  std::optional<std::string> owner();
  long long consoleEpoch();

  // Delivers the event to the sinks while recording; no epoch test.
  void record(const ConsoleEvent& event);
  // A log entry under the label, its message and metadata redacted; kept only while recording.
  void log(TDLogLevel level, std::string label, std::string_view message, const TextMap& metadata = {});
  void log(const std::string& label, const std::string& message) { log(TDLogLevel::info, label, message); }

  // The signed-in user (none changes nothing). Another user than the one known, or an owner file
  // that could not be read, moves the epoch, empties the sealed values, tells every sink `cleared`
  // and wipes the store; the first owner of a folder keeps what it holds.
  void setOwner(const std::optional<std::string>& userId);

  bool keepsSealedValues();
  void setKeepingSealedValues(bool on);
  // Keeps the plain text of a sealed value (redacted, at most 16384 bytes, not of a sensitive
  // field) when recording, keeping is on and the epoch read before the work began is current.
  void keepSealed(const std::string& sealed, std::string_view plain, const std::string& field, long long epoch);

  // The console's realtime frame recorder over its inspector store (500 frames): the SDK client
  // hands it to its socket. It records while the console records, restarts on an owner change and
  // empties on a clear; its store lives on the console's main executor.
  const std::shared_ptr<RealtimeFrameRecorder>& realtime() const { return realtime_; }

  Runtime::Task<std::optional<std::string>> loadBody(TDBodyRef body);
  Runtime::Task<std::expected<std::string, std::error_code>> exportFile(std::string name);
  Runtime::Task<std::vector<ConsoleSession>> sessions();
  Runtime::Task<std::vector<ConsoleStoredRecord>> records(UUID session);
  // Returns once the records under way are made and the disk queue is idle.
  Runtime::Task<void> flushed();
  // Waits on this thread for the records under way and the queue, at most `most`; the operations
  // left (0: none).
  std::size_t waitIdle(std::chrono::milliseconds most);
  // Empties the console: epoch up, sealed values gone, `cleared` to every sink, the store left with
  // this launch's session entry only; returns once that is on disk. Works with recording off too.
  Runtime::Task<void> clear();

  // The owner digest of a user id: lower-case hexadecimal SHA-256 of its UTF-8 bytes.
  static std::string ownerDigest(std::string_view userId);

 private:
  ConsoleRecorder(std::string root, std::optional<std::string> projectHost, Options options);
  // With the owner lock held: `cleared` to every sink.
  void deliverCleared();
  void deliver(const ConsoleEvent& event, long long epoch);
  void queueBlob(std::string key, std::string bytes, long long epoch, std::function<void(std::string)> spent);

  std::string root_;
  std::optional<std::string> projectHost_;
  std::shared_ptr<ConsoleEventBus> bus_;
  std::shared_ptr<ConsoleStorage> storage_;
  ConsoleSession session_;
  std::shared_ptr<ConsoleExchangeAdapter> exchanges_;
  ConsoleSealedValues sealedValues_;
  Locked<bool> keepingSealed_;
  std::shared_ptr<ConsoleDiskQueue> disk_;
  // Where the adapters build their records, one at a time, off the senders' threads.
  struct Worker;
  std::shared_ptr<Worker> worker_;
  Runtime::Executor main_;
  std::shared_ptr<RealtimeFrameRecorder> realtime_;
  std::mutex lock_;
  bool recording_ = true;
  Locked<bool> owned_;
  std::recursive_mutex ownerLock_;
  std::optional<std::string> ownerUser_;
  long long ownerEpoch_ = 0;
};

}  // namespace Tandry
