#pragma once

#include "Tandry/Console/ConsoleRecords.hpp"

#include <atomic>
#include <map>
#include <vector>
#include <memory>
#include <mutex>
#include <optional>

namespace Tandry {

// One thing that reaches the debug console: a log entry (already redacted), the start of an
// exchange (pending, no answer yet), its final record (same id as its start), or the clearing of
// the console, after which a sink drops everything it holds.
struct ConsoleEvent {
  enum class Kind { message, networkStarted, networkCompleted, cleared };
  Kind kind = Kind::cleared;
  std::optional<TDLogEntry> entry;
  std::optional<TDNetworkRecord> record;

  static ConsoleEvent message(TDLogEntry entry) { return {Kind::message, std::move(entry), std::nullopt}; }
  static ConsoleEvent networkStarted(TDNetworkRecord record) {
    return {Kind::networkStarted, std::nullopt, std::move(record)};
  }
  static ConsoleEvent networkCompleted(TDNetworkRecord record) {
    return {Kind::networkCompleted, std::nullopt, std::move(record)};
  }
  static ConsoleEvent cleared() { return {}; }
};

// A receiver of console events, called on the publishing thread (any thread); it returns quickly
// and moves work elsewhere itself.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void receive(const ConsoleEvent& event) = 0;
};

// Hands every event to each registered sink in the order they were added, on the caller's thread. The sinks are copied under the
// lock and called outside it, so a sink may add, remove or record from inside `receive`; one added
// or removed meanwhile takes part from the next event on. A sink that throws is caught (and logged
// once); the others still get the event.
class ConsoleEventBus {
 public:
  // Registered once per object, however often it is added; held strongly.
  void add(std::shared_ptr<ConsoleSink> sink);
  void remove(const ConsoleSink* sink);
  void record(const ConsoleEvent& event);

 private:
  std::mutex lock_;
  std::vector<std::shared_ptr<ConsoleSink>> sinks_;
  std::atomic<bool> toldThrow_ = false;
};

}  // namespace Tandry
