#pragma once

#include "Tandry/Console/BodyReference.hpp"
#include "Tandry/Console/ConsoleEvent.hpp"
#include "Tandry/Console/ConsoleStorageLimits.hpp"
#include "Tandry/HTTP/NetworkExchangeSink.hpp"

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace Tandry {

// Turns the exchanges a sender reports into console records: categorised once at the start, URL,
// headers and bodies redacted, bodies held inline or as a blob, published as `networkStarted`
// and then `networkCompleted`. An exchange belongs to the epoch that was current when its sender
// began it: one started while recording was off, or whose epoch has ended, is not recorded, and one
// whose epoch ends while it runs gets no completion. Callable from any thread; never fails. Held
// through a shared pointer: work it defers keeps it alive.
class ConsoleExchangeAdapter final : public NetworkExchangeSink,
                                     public std::enable_shared_from_this<ConsoleExchangeAdapter> {
 public:
  struct Hooks {
    std::function<bool()> isRecording;
    std::function<long long()> currentEpoch;
    // Publishes the event when recording is on and the epoch is still current.
    std::function<void(const ConsoleEvent&, long long epoch)> deliver;
    // Queues the blob when the epoch is still current; `spent`, when given, gets the bytes back once
    // they are written or dropped.
    std::function<void(std::string key, std::string bytes, long long epoch, std::function<void(std::string)> spent)>
        writeBlob;
    // Runs the building of records (redaction, body capture) in the order given, off the sender's
    // thread; empty: at once, on the sender's thread.
    std::function<void(std::function<void()>)> defer;
    // Runs work that needs nothing but its own data (a body's redaction and digest), at once and
    // beside other such work; empty: where the records are made, when they are.
    std::function<void(std::function<void()>)> offload;
  };

  // A body whose capture has begun: its redaction and digest run through `Hooks::offload` while
  // the records before it are made; `finishCapture` waits for them.
  struct PendingBody {
    // Known at once: no body, recording off, or a body declined by its size alone.
    std::optional<TDBodyRef> known;
    std::future<std::optional<StoredBody>> stored;
    // Without `Hooks::offload`, the work itself, run by `finishCapture`.
    std::shared_ptr<std::packaged_task<std::optional<StoredBody>()>> unstarted;
  };

  ConsoleExchangeAdapter(ConsoleStorageLimits limits, std::string label, std::optional<std::string> projectHost,
                         Hooks hooks);

  const std::string& label() const { return label_; }
  const ConsoleStorageLimits& limits() const { return limits_; }
  const std::optional<std::string>& projectHost() const { return projectHost_; }

  long long currentEpoch() override;
  bool isRecording() const { return hooks_.isRecording && hooks_.isRecording(); }
  // The event goes to the console when recording is on and the epoch is still current.
  void publish(const ConsoleEvent& event, long long epoch) const {
    if (hooks_.deliver) hooks_.deliver(event, epoch);
  }
  void started(const NetworkExchangeStart& start) override;
  void ended(const NetworkExchangeEnd& end) override;

  // Runs the work where the adapter builds its records (see `Hooks::defer`).
  void defer(std::function<void()> work) const {
    if (hooks_.defer)
      hooks_.defer(std::move(work));
    else
      work();
  }
  // The same switch, epoch, bus and queue under another label, with in-flight tables of its own.
  std::shared_ptr<ConsoleExchangeAdapter> relabeled(std::string label) const;

  // Whether the console may hold a body at all: not past `bodyMaxBytes`, not multipart, not
  // compressed (by its "Content-Encoding", asked only for requests, or its first bytes).
  static bool keepsBody(std::string_view body, const std::map<std::string, std::string>& headers,
                        bool checkEncoding, const ConsoleStorageLimits& limits);
  // The record's body under the epoch: absent without one or while recording is off; a declined
  // body by its size alone (empty inline bytes, truncated); else redacted and held inline or as a
  // blob handed to `writeBlob`.
  std::optional<TDBodyRef> capture(const std::optional<std::string>& body,
                                   const std::map<std::string, std::string>& headers, bool checkEncoding,
                                   long long epoch) const;
  // `capture` in two steps: the costly part begun now, off the caller's thread. `giveBack` gets
  // the body's bytes once they are no longer needed: when their redacted copy is made, or, when
  // redaction leaves a blob's bytes as they are, once the blob (those very bytes) is written.
  PendingBody beginCapture(std::optional<std::string> body, const std::map<std::string, std::string>& headers,
                           bool checkEncoding, std::function<void(std::string)> giveBack = {}) const;
  // The reference `capture` answers, under the epoch; waits for the work `beginCapture` began.
  std::optional<TDBodyRef> finishCapture(PendingBody pending, long long epoch) const;
  // The category of an exchange of this adapter.
  TDNetworkCategory categoryOf(TDNetworkTaskKind kind, const std::string& url) const;
  // The error fields and state of a finished record.
  static void complete(TDNetworkRecord& record, const NetworkExchangeEnd& end);

 private:
  // `declined`: the size of a body too large to keep, left out of the record carried here.
  void start(const NetworkExchangeStart& start, long long epoch, std::optional<std::int64_t> declined);
  // The stored body's reference, its blob handed to `writeBlob`.
  std::optional<TDBodyRef> kept(std::optional<StoredBody> stored, long long epoch) const;
  void end(const NetworkExchangeEnd& end, bool recording, std::optional<std::int64_t> declined);

  ConsoleStorageLimits limits_;
  std::string label_;
  std::optional<std::string> projectHost_;
  Hooks hooks_;
  std::mutex lock_;
  std::map<std::string, std::pair<TDNetworkRecord, long long>> inFlight_;
  std::set<std::string> startedStopped_;
};

}  // namespace Tandry
