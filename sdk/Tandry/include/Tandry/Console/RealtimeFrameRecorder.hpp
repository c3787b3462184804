#pragma once

#include "Tandry/Console/RealtimeInspectorStore.hpp"
#include "Tandry/Realtime/RealtimeFrameSink.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Tandry {

// The debug console's tap on the realtime socket. The socket reports every frame it writes or
// reads, and every open and close, on its own executor; each report is screened (recording on,
// the connection's owner generation current), redacted and cut to 65,536 inline bytes outside the
// lock, then queued with the channel change it implies under a short lock, and one task on the
// main executor applies everything queued, in order, to the inspector store. The socket never
// waits for the main executor.
class RealtimeFrameRecorder final : public RealtimeFrameSink,
                                    public std::enable_shared_from_this<RealtimeFrameRecorder> {
 public:
  static constexpr std::size_t inlineLimit = 65'536;

  // What the recorder reads of a frame (Phoenix arrays of join reference, reference, topic, event
  // and payload).
  struct Envelope {
    std::optional<std::string> joinRef;
    std::optional<std::string> ref;
    std::string topic = "?";
    std::string event = "?";
    std::optional<std::string> replyStatus;
    std::optional<std::string> replyReason;
  };
  static Envelope envelope(std::string_view text);
  static Envelope envelope(const nlohmann::json& frame);
  // Whether a refusal's reason is one that a later attempt may overcome.
  static bool isRetryable(std::string_view reason);

  // `isRecording` is asked before every report; drains run on `main`, where the store lives.
  static std::shared_ptr<RealtimeFrameRecorder> make(std::shared_ptr<RealtimeInspectorStore> store,
                                                     std::function<bool()> isRecording, Runtime::Executor main);

  const std::shared_ptr<RealtimeInspectorStore>& store() const { return store_; }

  // The socket's reports (its executor).
  std::uint64_t ownerGeneration() override;
  void opened(const std::string& url, std::optional<std::uint64_t> owner, Date at) override;
  void closed(const std::optional<std::string>& reason, std::optional<std::uint64_t> owner, Date at) override;
  void record(Direction direction, std::string_view text, std::optional<std::uint64_t> owner, Date at) override;
  void recordParsed(Direction direction, std::string_view text, const nlohmann::json& parsed,
                    std::optional<std::uint64_t> owner, Date at) override;

  // The console's owner changed (any thread): a new generation, the queue dropped, the store
  // cleared at the next drain.
  void restart();
  // The console was cleared (main executor): the queue dropped and the store emptied now.
  void reset();
  // Applies everything queued now (main executor).
  void flush();

  // Changes waiting for the drain (the benchmark's check that the drain keeps up).
  std::size_t pendingCount();

 private:
  struct Opened {
    std::string url;
    Date at;
  };
  struct Closed {
    std::optional<std::string> reason;
    Date at;
  };
  struct Channel {
    std::string topic;
    RealtimeChannelStatus status;
    Date at;
  };
  struct AllOffline {
    Date at;
  };
  using Change = std::variant<TDRealtimeFrame, Opened, Closed, Channel, AllOffline>;

  RealtimeFrameRecorder(std::shared_ptr<RealtimeInspectorStore> store, std::function<bool()> isRecording,
                        Runtime::Executor main)
      : store_(std::move(store)), isRecording_(std::move(isRecording)), main_(std::move(main)) {}
  // With the lock held.
  bool current(std::optional<std::uint64_t> owner) const { return !owner || *owner == owner_; }
  std::optional<RealtimeChannelStatus> inferred(Direction direction, const Envelope& envelope);
  // Keeps a frame whose envelope is read and whose text is redacted.
  void keep(Direction direction, std::size_t bytes, const Envelope& read, std::string redacted,
            std::optional<std::uint64_t> owner, Date at);
  // With the lock held; true when the caller must start a drain after releasing it.
  bool scheduled();
  void drain();
  void apply(Change& change);

  const std::shared_ptr<RealtimeInspectorStore> store_;
  const std::function<bool()> isRecording_;
  const Runtime::Executor main_;
  std::mutex lock_;
  std::vector<Change> pending_;
  // The room of the list the last drain applied, handed back to the queue (main executor only).
  std::vector<Change> spare_;
  bool draining_ = false;
  std::map<std::string, std::string> joins_;
  std::uint64_t owner_ = 0;
  bool stale_ = false;
};

}  // namespace Tandry
