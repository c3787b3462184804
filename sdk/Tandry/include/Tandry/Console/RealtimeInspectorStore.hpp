#pragma once

#include "Tandry/Console/RealtimeRecords.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace Tandry {

// What the debug console shows of the realtime socket: the connection, the channels in topic
// order, the latest frames (newest first) and the running totals. Confined to the application's
// main executor: the frame recorder is its only writer and views read it there. Memory is bounded
// by `capacity` frames and, once two or more are held, `byteBudget` bytes of inline bodies; the
// oldest frames go first and the newest is always kept.
class RealtimeInspectorStore {
 public:
  static constexpr std::int64_t frameCapacity = 500;
  static constexpr std::int64_t byteBudget = 2'097'152;

  // What changed, for observers.
  enum class Field { connection, channels, frames, retainedBytes, framesOut, framesIn, bytesOut, bytesIn };
  using Observer = std::function<void(Field)>;

  explicit RealtimeInspectorStore(std::int64_t capacity = frameCapacity) : capacity_(capacity) {}

  const std::optional<TDRealtimeConnectionInfo>& connection() const { return connection_; }
  const std::vector<TDRealtimeChannelInfo>& channels() const { return channels_; }
  const std::deque<TDRealtimeFrame>& frames() const { return frames_; }
  std::int64_t retainedBytes() const { return retainedBytes_; }
  std::int64_t framesOut() const { return framesOut_; }
  std::int64_t framesIn() const { return framesIn_; }
  std::int64_t bytesOut() const { return bytesOut_; }
  std::int64_t bytesIn() const { return bytesIn_; }
  std::int64_t capacity() const { return capacity_; }

  // Observers are told after each change: the connection and the counters only when their value
  // changed, the channels and frames at every write. The id removes it.
  std::uint64_t observe(Observer observer);
  void stopObserving(std::uint64_t id);

  // Empties everything.
  void clear();

  // The recorder's writes.
  void append(TDRealtimeFrame frame);
  void opened(std::string url, Date at);
  void setChannel(const std::string& topic, const RealtimeChannelStatus& status, Date at);
  void setConnection(std::optional<TDRealtimeConnectionInfo> connection);

 private:
  void tell(Field field);
  void setCounter(std::int64_t& counter, std::int64_t value, Field field);
  void trim();

  std::optional<TDRealtimeConnectionInfo> connection_;
  std::vector<TDRealtimeChannelInfo> channels_;
  // Newest first.
  std::deque<TDRealtimeFrame> frames_;
  std::int64_t retainedBytes_ = 0;
  std::int64_t framesOut_ = 0;
  std::int64_t framesIn_ = 0;
  std::int64_t bytesOut_ = 0;
  std::int64_t bytesIn_ = 0;
  const std::int64_t capacity_;
  std::map<std::uint64_t, Observer> observers_;
  std::uint64_t nextObserver_ = 0;
};

}  // namespace Tandry
