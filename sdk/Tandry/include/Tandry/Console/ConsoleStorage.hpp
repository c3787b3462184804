#pragma once

#include "Tandry/Console/ConsoleDiskQueue.hpp"
#include "Tandry/Console/ConsoleSession.hpp"
#include "Tandry/Console/ConsoleStorageLimits.hpp"
#include "Tandry/Console/ConsoleStoredRecord.hpp"
#include "Tandry/Runtime/Actor.hpp"
#include "Tandry/Runtime/SharedContext.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Tandry {

// How the store reads whole files and writes to descriptors; tests answer errors through it (a
// read refused with EACCES, a write with ENOSPC).
struct ConsoleFileAccess {
  // The file's bytes, or the errno.
  std::function<std::expected<std::string, int>(const std::string& path)> read;
  // Writes every byte to the descriptor: 0, or the errno.
  std::function<int(int descriptor, std::string_view bytes)> write;

  static ConsoleFileAccess system();
};

// The owner file's state besides its text.
namespace ConsoleOwnerState {
inline constexpr std::string_view locked = "locked";
inline constexpr std::string_view unreadable = "unreadable";
}  // namespace ConsoleOwnerState

// The console's folder on disk: "manifest.json" (the launches, newest first), "sessions/<ID>.jsonl"
// (one record a line), "blobs/<sha256>.bin", "exports/<ID>/<name>" and "owner" (the owner's
// digest). Folders are made 0700 and files 0600; the manifest, blobs and owner are replaced
// atomically. The store keeps "sessions" and "blobs" within the disk budget by evicting the oldest
// launches, and once it cannot it writes one warning and keeps nothing more until cleared. It holds
// an exclusive lock on the folder: a second process keeps its records in memory only. An actor;
// no operation fails but `exportPath`.
class ConsoleStorage final : public ConsoleDiskStore {
 public:
  ConsoleStorage(std::string root, ConsoleStorageLimits limits = {}, ConsoleFileAccess files = ConsoleFileAccess::system(),
                 Runtime::Executor executor = Runtime::sharedExecutor());
  ~ConsoleStorage() override;
  ConsoleStorage(const ConsoleStorage&) = delete;
  ConsoleStorage& operator=(const ConsoleStorage&) = delete;

  const std::string& root() const;

  // This launch's session becomes live and is listed; with `sweep` the folder is pruned to the
  // most sessions and to the budget at once.
  Runtime::Task<void> beginLaunch(ConsoleSession session, bool sweep) override;
  // The records as lines at the end of the session's file, in one write. The write runs on the
  // store's own thread while the next batch is encoded: the records come back once their write has
  // begun, and every later operation, `flush` and the destructor wait for it. The caller frees what
  // it made rather than the store's executor (freeing what another thread allocated costs that
  // executor about as much as writing the records).
  Runtime::Task<std::vector<ConsoleStoredRecord>> append(std::vector<ConsoleStoredRecord> records,
                                                         UUID session) override;
  // Once the batch being written is in its file.
  Runtime::Task<void> flush() override;
  // A body under its key, once.
  Runtime::Task<std::string> writeBlob(std::string key, std::string bytes) override;
  // Records the owner's digest; true when what the store holds belonged to another owner (or an
  // unreadable one) and must be wiped. Waits while the owner file cannot be read.
  Runtime::Task<bool> claim(std::string owner) override;
  // Everything but the owner file goes.
  Runtime::Task<void> clearAll() override;
  Runtime::Task<void> registerSession(ConsoleSession session) override;
  Runtime::Task<std::vector<ConsoleSession>> sessions();
  Runtime::Task<std::vector<ConsoleStoredRecord>> records(UUID session);
  Runtime::Task<std::optional<std::string>> loadBody(TDBodyRef body);
  // The path of a new file place "exports/<ID>/<name>"; export folders older than 600 s go. A name
  // that is not one file name ("a/b", ".", "..", a NUL, empty) is refused.
  Runtime::Task<std::expected<std::string, std::error_code>> exportPath(std::string name, Date now);

  // None without an owner file, "locked", "unreadable" or the file's text. Reads the disk only.
  std::optional<std::string> ownerState() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  Runtime::Actor actor_;
};

}  // namespace Tandry
